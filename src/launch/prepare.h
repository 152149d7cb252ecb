#pragma once
// Everything the clock does with its command line before Qt starts: the
// answers that need no display, and entering the folder it runs in (or
// whose clock it asks to speak or to stop the alarm).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "launch/clock_folder.h"
#include "launch/command_line.h"

namespace zuno::launch {

struct Prepared {
  std::optional<int> exitCode;  // the program ends here with it
  // Else what it does in the folder that is now current: Run, Speak or
  // StopAlarm.
  Action action = Action::Run;
};

// Parses `args` (without the program name); prints help, version or a
// usage error; refuses a folder that would mix with the program's data
// found from `program` (DataFolderClash); for --home makes and fills the
// user's clock folder from the starter set there; changes into the chosen
// folder.
Prepared Prepare(const std::vector<std::string>& args, const std::string& program, const GetEnv& env,
                 std::ostream& out, std::ostream& err);

}  // namespace zuno::launch
