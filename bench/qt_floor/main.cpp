// qt_floor: a window with one label showing the time, updated once a second
// just after the second turns. Nothing else: the floor under any Qt clock.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label;
  label.setWindowTitle("qt_floor");
  label.resize(200, 60);
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  auto show = [&] {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    label.setText(QDateTime::fromMSecsSinceEpoch(now).toString("HH:mm:ss"));
    timer.start(static_cast<int>(1001 - now % 1000));
  };
  QObject::connect(&timer, &QTimer::timeout, show);
  show();
  label.show();
  return app.exec();
}
