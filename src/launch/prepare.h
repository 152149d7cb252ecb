#pragma once
// Everything the clock does with its command line before Qt starts: the
// answers that need no display, and entering the folder it runs in.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "launch/clock_folder.h"

namespace zuno::launch {

// Parses `args` (without the program name); prints help, version or a
// usage error; for --home makes and fills the user's clock folder from the
// starter set found from `program`; changes into the folder to run in.
// Returns the exit code when the program is to end here, nothing when the
// clock is to run.
std::optional<int> Prepare(const std::vector<std::string>& args, const std::string& program,
                           const GetEnv& env, std::ostream& out, std::ostream& err);

// This program's own file (from /proc/self/exe), empty if unknown.
std::string ProgramFile();

}  // namespace zuno::launch
