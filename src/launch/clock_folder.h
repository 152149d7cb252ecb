#pragma once
// The user's own clock folder, the program's data folder beside it
// (launch/installation.h), and the clock folder's first start from the
// starter set there: voices/<folder>/*.wav made when the program was built,
// and starter/zuno01.ini.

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

// Where the program's data folder may be, in order: share/zuno-data beside
// the program's folder (installed or in the build tree), then
// <dir>/zuno-data for every dir of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
std::vector<std::filesystem::path> DataPlaces(const std::filesystem::path& program, const GetEnv& env);
// The first of `places` that holds a starter/zuno01.ini.
std::optional<std::filesystem::path> FindStarter(const std::vector<std::filesystem::path>& places);

// Why a clock may not run in `folder` ("it lies inside the program's data
// folder /usr/share/zuno-data"), or nothing when it may: it is, or
// lies inside, one of the program's data folders among `places` that
// exist. The user's own clock folder (`own`) may not hold one either, as it
// would under a prefix inside it. Links and relative paths are followed,
// so no spelling gets past it.
std::optional<std::string> DataFolderClash(const std::filesystem::path& folder,
                                           const std::vector<std::filesystem::path>& places, bool own);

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
