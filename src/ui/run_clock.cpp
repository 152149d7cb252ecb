#include "ui/run_clock.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>

#include "core/app/zuno.h"
#include "core/platform/std_random.h"
#include "launch/folder_lock.h"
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

void RaiseWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
  }
}

}  // namespace

int RunClock(int argc, char** argv, ClipPlayer& player) {
  QApplication app(argc, argv);
  // Only the model ends the program (File > End, the close box).
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(ui::AppIcon());

  launch::FolderLock folderLock(QDir::currentPath());
  if (!folderLock.Acquire(RaiseWindows)) {
    if (folderLock.RaiseRunningClock(kRaiseTimeoutMs)) return 0;
    std::fprintf(stderr, "zuno: a clock runs in %s already but does not answer\n",
                 qPrintable(folderLock.folder()));
    return 1;
  }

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
  mainView.FollowVisibility();
  lanSetView.FollowVisibility();
  timers.Start();
  return app.exec();
}

}  // namespace zuno
