#pragma once
// The user's own clock folder, and its first start from the starter set
// installed with the program in share/zuno: voices/<folder>/*.wav made when
// the program was built, and starter/zuno01.ini.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zuno::launch {

// Reads an environment variable; null when unset.
using GetEnv = std::function<const char*(const char*)>;

// $XDG_DATA_HOME/zuno, else $HOME/.local/share/zuno (an XDG_DATA_HOME that is
// not absolute is ignored, as the XDG rules say). Empty when neither is set.
std::filesystem::path UserFolder(const GetEnv& env);

// Where a starter set may be, in order: share/zuno beside the program's
// folder (installed or in the build tree), then <dir>/zuno for every dir of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<std::filesystem::path> StarterPlaces(const std::filesystem::path& program,
                                                 const GetEnv& env);
// The first of `places` that holds a starter/zuno01.ini.
std::optional<std::filesystem::path> FindStarter(const std::vector<std::filesystem::path>& places);

struct FillResult {
  int copied = 0;                     // files copied
  std::vector<std::string> problems;  // one line each, for the terminal
};

// When `folder` has no zuno01.ini yet, copies every voice folder of
// starter/voices and then starter/starter/zuno01.ini into it, creating it if need
// be. A file that exists is never replaced; the settings file comes last,
// so a first start cut short is completed by the next.
FillResult FillFromStarter(const std::filesystem::path& folder, const std::filesystem::path& starter);

}  // namespace zuno::launch
