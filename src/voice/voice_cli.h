#pragma once
// zuno-voice's command line: parsing, messages and exit status.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "voice/voice_commands.h"

namespace zuno::voice {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;     // the command could not be done, or check found problems
inline constexpr int kExitBadUsage = 2;

// The real player for "say" without -o; tests give a recording one.
using PlayerFactory = std::function<std::unique_ptr<ReportingPlayer>()>;

std::string Usage();
// The release, the same as the clock's.
std::string VersionText();

// args without the program name. Reports go to `out`, errors and warnings
// to `err`. Returns the exit status.
int RunVoiceTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PlayerFactory& player);

}  // namespace zuno::voice
