// The clock on Qt with a player that makes no sound. It takes no folder
// lock: a demo beside a real clock on the same folder is fine.
#include <QApplication>

#include "core/platform/headless.h"
#include "ui/run_clock.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  zuno::SilentPlayer player;
  zuno::ClockRequests requests;
  return zuno::RunClock(player, requests);
}
