#pragma once
#include <string>

namespace zuno {

// Clip paths are written with "\" separators (e.g. "Japanese\08h.wav");
// returns the same path with "/" so it can be opened here.
std::string ClipPathToNative(const std::string& path);

}  // namespace zuno
