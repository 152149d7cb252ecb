#pragma once
// The clock's command line: where it runs, the two answers it gives
// without opening a window, and the requests a start sends the clock that
// runs on its folder.

#include <string>
#include <vector>

namespace zuno::launch {

// Speak and StopAlarm: what --speak and --stop-alarm ask of the folder's clock.
enum class Action { Run, Speak, StopAlarm, Help, Version, BadUsage };
enum class Where { Here, Folder, Home };

// The exit status: done; the folder cannot be used or its clock did not do
// what it was asked; bad arguments.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CommandLine {
  Action action = Action::Run;
  Where where = Where::Here;
  std::string folder;  // for Where::Folder
  std::string error;   // for Action::BadUsage
};

// `args` without the program name. Qt's own options (-platform NAME,
// -display NAME, -style NAME, -reverse, ...) are let through for QApplication.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();
// The line after a usage error, in place of the whole help.
std::string UsageHint();
std::string VersionText();

}  // namespace zuno::launch
