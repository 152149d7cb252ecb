// ZUNO, the talking desk clock: the core on Qt with real audio.
#include "audio/pulse_clip_player.h"
#include "ui/run_clock.h"

int main(int argc, char** argv) {
  zuno::PulseClipPlayer player;
  return zuno::RunClock(argc, argv, player);
}
