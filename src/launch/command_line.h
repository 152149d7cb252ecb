#pragma once
// The clock's command line: where it runs, and the two answers it gives
// without opening a window.

#include <string>
#include <vector>

namespace zuno::launch {

enum class Action { Run, Help, Version, BadUsage };
enum class Where { Here, Folder, Home };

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
std::string VersionText();

}  // namespace zuno::launch
