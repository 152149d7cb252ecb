#pragma once
// zuno01.ini: pairs of a key line and a value line, read once at start-up
// and written on request.

#include <string>
#include <vector>

namespace zuno {

class Zuno;

void ConnectSettings(Zuno& z);

// Reads the settings file and applies every pair in file order. A missing
// or unreadable file leaves the start-up state.
void LoadSettings(Zuno& z);
// Applies the pairs of a whole file's bytes.
void LoadSettingsText(Zuno& z, const std::string& bytes);
void ApplySetting(Zuno& z, const std::string& head, const std::string& value, const std::string& tail);

// The lines of a file, each ended by CR LF, LF or a lone CR.
std::vector<std::string> SplitLines(const std::string& bytes);

// The file as the writer makes it: 34 pairs, CR LF after every line.
std::string SettingsText(Zuno& z);
// File > "Save Setting". Writes a temporary file beside the old one and
// renames it over, so a failure never destroys the old file; a failure is
// reported in a box naming the file and the reason. True on success.
bool SaveSettings(Zuno& z);

}  // namespace zuno
