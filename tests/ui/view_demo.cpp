// The clock on Qt with a player that makes no sound.
#include "core/platform/headless.h"
#include "ui/run_clock.h"

int main(int argc, char** argv) {
  zuno::SilentPlayer player;
  return zuno::RunClock(argc, argv, player);
}
