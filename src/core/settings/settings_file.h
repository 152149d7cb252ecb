#pragma once
// zuno01.ini: pairs of a key line and a value line, read once at start-up
// and written on request.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zuno {

class Zuno;

void ConnectSettings(Zuno& z);

// The reader looks at no more of the file than this; a real settings file is
// under 4 KB.
inline constexpr std::size_t kSettingsReadLimit = std::size_t{1} << 20;

// Reads the settings file and applies every pair in file order. A missing
// file, one that is not a regular file or cannot be read, leaves the
// start-up state; nothing is thrown.
void LoadSettings(Zuno& z);
// The complete lines among the first kSettingsReadLimit bytes of a regular
// file; false (and no bytes) if there is no such file to read.
bool ReadSettingsPrefix(const std::string& path, std::string& bytes);
// The UTF-8 byte-order mark some editors write at the start of a file.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Applies the pairs of a whole file's bytes; a byte-order mark before them
// is skipped.
void LoadSettingsText(Zuno& z, std::string_view bytes);
// Whether the regular file at path begins with kUtf8Bom.
bool StartsWithByteOrderMark(const std::string& path);
void ApplySetting(Zuno& z, const std::string& head, const std::string& value, const std::string& tail);

// The lines of a file, each ended by CR LF, LF or a lone CR.
std::vector<std::string> SplitLines(std::string_view bytes);

// The file as the writer makes it: 34 pairs, CR LF after every line.
std::string SettingsText(Zuno& z);
// File > "Save Setting". Writes through WriteUserFile, so a failure leaves
// the old file and the user's choices for it stand; a failure is reported
// in a box naming the file and the reason. A file that began with a
// byte-order mark keeps it. True on success.
bool SaveSettings(Zuno& z);

}  // namespace zuno
