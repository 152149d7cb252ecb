#include "ui/run_clock.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <string>
#include <string_view>

#include "core/form/zuno.h"
#include "core/platform/std_random.h"
#include "core/schedule/schedule.h"
#include "core/speech/speak_time.h"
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

}  // namespace

std::string ClockRequests::Answer(std::string_view asked) const {
  namespace request = launch::request;
  const bool running = z_ != nullptr && !z_->Ended();
  if (asked == request::kRaise) {
    RaiseWindows();
    return std::string(request::kRaised);
  }
  // Both block while the clips play: the answer comes after them.
  if (asked == request::kSpeak)
    return std::string(running && SpeakOnRequest(*z_) ? request::kSpoken : request::kBusy);
  if (asked == request::kStopAlarm)
    return std::string(running && StopAlarmOnRequest(*z_) ? request::kStopped : request::kNotRinging);
  return {};
}

int RunClock(ClipPlayer& player, ClockRequests& requests) {
  // Only the model ends the program (File > End, the close box).
  qApp->setQuitOnLastWindowClosed(false);
  qApp->setWindowIcon(ui::AppIcon());

  ui::QtClock clock;
  ui::QtMessageBoxes boxes;
  ui::QtFileDialog fileDialog;
  StdRandom random;
  Zuno z{Platform{clock, player, boxes, fileDialog, random}};

  QApplication::setStyle(new ui::DeferredIconStyle);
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
  requests.Started(&z);
  mainView.FollowVisibility();
  lanSetView.FollowVisibility();
  timers.Start();
  ReadySoundAfterFirstFrame readySound(mainView, player);
  const int code = QApplication::exec();
  requests.Started(nullptr);
  return code;
}

}  // namespace zuno
