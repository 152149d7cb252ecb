#include "ui/run_clock.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/form/zuno.h"
#include "core/platform/std_random.h"
#include "core/schedule/schedule.h"
#include "core/speech/speak_time.h"
#include "launch/folder_lock.h"
#include "launch/requests.h"
#include "ui/app_icon.h"
#include "ui/deferred_icon_style.h"
#include "ui/form_view.h"
#include "ui/qt_clock.h"
#include "ui/qt_file_dialog.h"
#include "ui/qt_message_boxes.h"
#include "ui/qt_timers.h"

namespace zuno {
namespace {

// Long enough for a clock busy speaking an utterance to answer.
constexpr int kRaiseTimeoutMs = 10000;
// Starts on one folder meet only for an instant each (folder_lock.h): a
// few tries settle which of them is its clock.
constexpr int kTriesForTheFolder = 3;

void RaiseWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
  }
}

// The first press of Time must not wait for the sound module and the
// server: they are made ready once the main window has been drawn (its first
// frame owes them nothing), or after a while if it is not shown.
class ReadySoundAfterFirstFrame : public QObject {
 public:
  ReadySoundAfterFirstFrame(QWidget& window, ClipPlayer& player) : window_(window), player_(player) {
    qApp->installEventFilter(this);
    QTimer::singleShot(kLatestMs, this, &ReadySoundAfterFirstFrame::Ready);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // An expose is painted as it is handled; what is posted now runs after.
    if (e->type() == QEvent::Expose && watched == window_.windowHandle())
      QTimer::singleShot(0, this, &ReadySoundAfterFirstFrame::Ready);
    return false;
  }

 private:
  static constexpr int kLatestMs = 1500;

  void Ready() {
    if (done_) return;
    done_ = true;
    qApp->removeEventFilter(this);
    player_.GetReady();
  }

  QWidget& window_;
  ClipPlayer& player_;
  bool done_ = false;
};

// What the clock answers a later start; `z` is null until the clock has
// started (its start-up boxes turn the event loop).
std::string AnswerRequest(Zuno* z, std::string_view asked) {
  namespace request = launch::request;
  const bool running = z != nullptr && !z->Ended();
  if (asked == request::kRaise) {
    RaiseWindows();
    return std::string(request::kRaised);
  }
  // Both block while the clips play: the answer comes after them.
  if (asked == request::kSpeak)
    return std::string(running && SpeakOnRequest(*z) ? request::kSpoken : request::kBusy);
  if (asked == request::kStopAlarm)
    return std::string(running && StopAlarmOnRequest(*z) ? request::kStopped : request::kNotRinging);
  return {};
}

// True when this process is the folder's clock now. Otherwise the running
// clock has been asked to come to the front, and `*exitCode` tells how that
// went. A clock that ends while this start asks it leaves the folder free:
// this start takes it then.
bool TakeTheFolder(launch::FolderLock& lock, const launch::FolderLock::Handler& onRequest, int* exitCode) {
  for (int i = 0; i < kTriesForTheFolder; ++i) {
    if (lock.Acquire(onRequest)) return true;
    const launch::Answer a = lock.Ask(launch::request::kRaise, kRaiseTimeoutMs);
    if (a.outcome == launch::Outcome::NoClock) continue;
    if (a.outcome == launch::Outcome::Answered && a.text == launch::request::kRaised) {
      *exitCode = 0;
      return false;
    }
    break;
  }
  std::fprintf(stderr, "zuno: a clock runs in %s already but does not answer\n", qPrintable(lock.folder()));
  *exitCode = 1;
  return false;
}

}  // namespace

int RunClock(int argc, char** argv, ClipPlayer& player) {
  QApplication app(argc, argv);
  // Only the model ends the program (File > End, the close box).
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(ui::AppIcon());

  Zuno* started = nullptr;  // before the lock: its handler reads it
  launch::FolderLock folderLock(QDir::currentPath());
  int exitCode = 0;
  if (!TakeTheFolder(folderLock, [&started](std::string_view asked) { return AnswerRequest(started, asked); },
                     &exitCode))
    return exitCode;

  ui::QtClock clock;
  ui::QtMessageBoxes boxes;
  ui::QtFileDialog fileDialog;
  StdRandom random;
  Zuno z{Platform{clock, player, boxes, fileDialog, random}};

  app.setStyle(new ui::DeferredIconStyle);
  ui::FormView mainView(z.frm, z.frm.menuBar, ui::WindowStyle::FixedSingle);
  ui::FormView lanSetView(z.lanSet, z.lanSet.menuBar, ui::WindowStyle::FixedDialog,
                          ui::BuildControls::WhenShown);
  ui::BringToFrontAfter(z.frm.mnuLangSet, lanSetView);
  ui::QtTimers timers(z.frm, z.frm.Timers());

  z.onEnd = [&] {
    timers.Stop();
    mainView.StopForwarding();
    lanSetView.StopForwarding();
    // exit, not quit: quit would ask the windows to close, and they refuse.
    QCoreApplication::exit(0);
  };

  // Start-up runs before the window is first seen (its boxes come first).
  z.Load();
  if (z.Ended()) return 0;
  started = &z;
  mainView.FollowVisibility();
  lanSetView.FollowVisibility();
  timers.Start();
  ReadySoundAfterFirstFrame readySound(mainView, player);
  return app.exec();
}

}  // namespace zuno
