// ZUNO, the talking desk clock: the core on Qt with real audio.
#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <iostream>

#include "audio/lazy_clip_player.h"
#include "launch/installation.h"
#include "launch/one_clock.h"
#include "launch/prepare.h"
#include "launch/remote.h"
#include "ui/run_clock.h"
#include "ui/speak_once.h"

// Prepare can end the program, and any action but Run goes to AskTheClock, before this function
// builds a QApplication or takes the folder.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto prepared =
      zuno::launch::Prepare(args, zuno::launch::ProgramFile(), std::getenv, std::cout, std::cerr);
  // Tests that a code is present, not its value: an exit code of 0 ends the program here too.
  if (prepared.exitCode) return *prepared.exitCode;
  zuno::LazyClipPlayer player(zuno::AudioModuleBeside(zuno::launch::ProgramFile()));
  if (prepared.action != zuno::launch::Action::Run)
    return zuno::launch::AskTheClock(prepared.action, [&player] { return zuno::SpeakOnce(player); }, std::cerr);

  QApplication app(argc, argv);
  zuno::launch::FolderLock lock(QDir::currentPath());
  zuno::ClockRequests requests;
  const auto answer = [&requests](std::string_view asked) { return requests.Answer(asked); };
  // An exit code means this start ends without reaching RunClock. The callback and RunClock share
  // the one requests object.
  if (const auto exitCode = zuno::launch::TakeTheFolder(lock, answer, std::cerr)) return *exitCode;
  return zuno::RunClock(player, requests);
}
