#include "ui/run_clock.h"

#include <QApplication>

#include "core/app/zuno.h"
#include "core/platform/std_random.h"
#include "ui/app_icon.h"
#include "ui/form_view.h"
#include "ui/qt_clock.h"
#include "ui/qt_file_dialog.h"
#include "ui/qt_message_boxes.h"
#include "ui/qt_timers.h"

namespace zuno {

int RunClock(int argc, char** argv, ClipPlayer& player) {
  QApplication app(argc, argv);
  // Only the model ends the program (File > End, the close box).
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(ui::AppIcon());

  ui::QtClock clock;
  ui::QtMessageBoxes boxes;
  ui::QtFileDialog fileDialog;
  StdRandom random;
  Zuno z{Platform{clock, player, boxes, fileDialog, random}};

  ui::FormView mainView(z.frm, z.frm.menuBar, ui::WindowStyle::FixedSingle);
  ui::FormView lanSetView(z.lanSet, z.lanSet.menuBar, ui::WindowStyle::FixedDialog);
  ui::BringToFrontAfter(z.frm.mnuLangSet, lanSetView);
  ui::QtTimers timers(z.frm, {&z.frm.Timer1, &z.frm.Timer2, &z.frm.tmrAlarmInt, &z.frm.tmrTest});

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
  mainView.FollowVisibility();
  lanSetView.FollowVisibility();
  timers.Start();
  return app.exec();
}

}  // namespace zuno
