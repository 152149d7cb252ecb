// One QApplication for a test program of Qt views, offscreen unless told otherwise.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The offscreen platform says so each time a window asks for what it lacks
// (raise, keyboard grabs); such lines would bury the test output.
QtMessageHandler previous = nullptr;

void QuietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  previous(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // What the views keep between starts (fitted captions) stays out of the
  // user's cache, and each test program starts as a first start would.
  QTemporaryDir cache;
  if (cache.isValid()) qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
  QApplication app(argc, argv);
  previous = qInstallMessageHandler(QuietPlatform);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
