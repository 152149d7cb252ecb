// ZUNO, the talking desk clock: the core on Qt with real audio.
#include <cstdlib>
#include <iostream>

#include "audio/lazy_clip_player.h"
#include "launch/prepare.h"
#include "ui/run_clock.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto exitCode = zuno::launch::Prepare(args, zuno::launch::ProgramFile(), std::getenv,
                                                  std::cout, std::cerr))
    return *exitCode;
  zuno::LazyClipPlayer player(zuno::AudioModuleBeside(zuno::launch::ProgramFile()));
  return zuno::RunClock(argc, argv, player);
}
