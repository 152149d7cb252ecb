// How long the clock takes from start-up to its window on screen when
// zuno01.ini repeats a slot pair many times: every repeat adds a language-list
// entry, so this is where a view that redoes its whole list per entry shows.
//
//   view_load [pairs...]      (default: 0 1000 3000 10000)
//
// For each count it writes a settings file with that many "*EngloNEn" pairs in
// a fresh folder, then times, median of RUNS (default 5) runs:
//   core: the model's start-up alone (what the view must add nothing to);
//   view: building both windows, start-up, and the main window exposed.
// Run it on a display (xvfb-run) or with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/form/zuno.h"
#include "core/platform/headless.h"
#include "core/platform/std_random.h"
#include "ui/form_view.h"
#include "ui/qt_file_dialog.h"
#include "ui/qt_message_boxes.h"

namespace {


void WriteSettings(const std::string& path, int pairs) {
  std::ofstream f(path, std::ios::binary);
  auto line = [&f](const char* s) { f << s << "\r\n"; };
  line("*ClockType");
  line("Digital");
  line("*TimeInterval");
  line("15min");
  for (int i = 0; i < pairs; ++i) {
    line("*EngloNEn");
    line("English");
  }
  line("*Language");
  line("English");
  line("*AlrmoN");
  line("oFF");
  line("*AlmTim");
  line("07:00");
}

struct Platform {
  // A plain working day: no greeting box stops the start-up.
  zuno::StoppedClock clock{{2026, 6, 10, 10, 8, 30, 0, 4}, "June"};
  zuno::SilentPlayer player;
  zuno::ui::QtMessageBoxes boxes;
  zuno::ui::QtFileDialog fileDialog;
  zuno::StdRandom random;
  zuno::Platform Get() { return {clock, player, boxes, fileDialog, random}; }
};

double CoreMs() {
  Platform os;
  QElapsedTimer t;
  t.start();
  zuno::Zuno z{os.Get()};
  z.Load();
  return t.nsecsElapsed() / 1e6;
}

double ViewMs(int* listEntries) {
  Platform os;
  QElapsedTimer t;
  t.start();
  zuno::Zuno z{os.Get()};
  zuno::ui::FormView mainView(z.frm, z.frm.menuBar, zuno::ui::WindowStyle::FixedSingle);
  zuno::ui::FormView lanSetView(z.lanSet, z.lanSet.menuBar, zuno::ui::WindowStyle::FixedDialog,
                                zuno::ui::BuildControls::WhenShown);
  z.Load();
  mainView.FollowVisibility();
  lanSetView.FollowVisibility();
  if (!QTest::qWaitForWindowExposed(&mainView, 120000)) return -1;
  const double ms = t.nsecsElapsed() / 1e6;
  *listEntries = z.frm.cmbLanguage.ListCount();
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {0, 1000, 3000, 10000};
  const char* runsEnv = std::getenv("RUNS");
  const int runs = std::max(1, runsEnv ? std::atoi(runsEnv) : 5);

  std::printf("%8s %8s %10s %12s\n", "pairs", "entries", "core ms", "window ms");
  for (int pairs : counts) {
    QTemporaryDir dir;
    WriteSettings(dir.filePath("zuno01.ini").toStdString(), pairs);
    QDir::setCurrent(dir.path());
    std::vector<double> core, view;
    int entries = 0;
    for (int r = 0; r < runs; ++r) {
      core.push_back(CoreMs());
      view.push_back(ViewMs(&entries));
    }
    std::printf("%8d %8d %10.1f %12.1f\n", pairs, entries, Median(core), Median(view));
    std::fflush(stdout);
    QDir::setCurrent(QDir::tempPath());
  }
  return 0;
}
