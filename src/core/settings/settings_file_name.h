#pragma once
// The settings file's name, in the folder the clock runs in. The launcher
// looks for it too: a folder that has one is a clock folder.

namespace zuno {

inline constexpr char kSettingsFileName[] = "zuno01.ini";

}  // namespace zuno
