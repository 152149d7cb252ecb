/*
 * Finds, reads and checks word tables. FindLanguageTable picks a path, ReadWordTable loads its
 * bytes, and ParseWordTable does all the checking of content, so text from elsewhere gets the same
 * rules. Clip names go through Stem both when stored and when looked up, so they match with or
 * without the extension. The first error throws, and no partly filled table is returned.
 */
#include "voice/word_table.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "launch/installation.h"
#include "voice/voice_error.h"

namespace zuno::voice {
namespace {

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Clip names become file names: nothing that could leave the folder.
bool IsPlainName(const std::string& s) {
  // Also rejects a line such as "= one", whose key is empty.
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string Stem(const std::string& clip) {
  const std::string ext = ".wav";
  // The size must exceed the extension's, so a bare ".wav" stays whole and then fails IsPlainName
  // on its dot. The match is case-sensitive.
  if (clip.size() > ext.size() && clip.compare(clip.size() - ext.size(), ext.size(), ext) == 0)
    return clip.substr(0, clip.size() - ext.size());
  return clip;
}

}  // namespace

WordTable ParseWordTable(const std::string& text, const std::string& source) {
  WordTable t;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (n == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // editors' UTF-8 mark
    // The comment goes before "=" is looked for, so words cannot contain "#". Trim also drops the
    // "\r" of CRLF lines.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::string where = source + ":" + std::to_string(n) + ": ";
    const size_t eq = line.find('=');
    if (eq == std::string::npos) throw VoiceError(where + "expected \"clip = words\", got \"" + line + "\"");
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (value.empty()) throw VoiceError(where + "no words for \"" + key + "\"");
    // Settings are matched before Stem runs, so a clip called "rate" can still be written
    // "rate.wav". A repeated setting overwrites the earlier one, unlike a repeated clip.
    if (key == "voice") {
      t.voice = value;
    } else if (key == "engine") {
      t.engine = value;
    } else if (key == "pause") {
      // stoi stops at the first non-digit, so used must reach the end of value: "100ms" gives 3 of
      // 5 and is refused. A throw resets used to 0, which never matches because value is not
      // empty.
      size_t used = 0;
      int ms = -1;
      try {
        ms = std::stoi(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != value.size() || ms < 0 || ms > 1000)
        throw VoiceError(where + "pause must be milliseconds, 0 to 1000, not \"" + value + "\"");
      t.pause = ms;
    } else if (key == "rate") {
      size_t used = 0;
      int r = 0;
      try {
        r = std::stoi(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != value.size() || r < 80 || r > 450)
        throw VoiceError(where + "rate must be words per minute, 80 to 450, not \"" + value + "\"");
      t.rate = r;
    } else {
      const std::string clip = Stem(key);
      if (!IsPlainName(clip))
        throw VoiceError(where + "\"" + key + "\" is not a clip name (letters, digits, _ and - only)");
      // emplace keeps the first entry and reports the clash; "01h" and "01h.wav" are the same clip
      // here.
      if (!t.words.emplace(clip, value).second)
        throw VoiceError(where + "clip \"" + clip + "\" is given twice");
    }
  }
  if (t.voice.empty()) throw VoiceError(source + ": no \"voice = ...\" line naming the engine's voice");
  // Checked after the loop because the engine line may come after the rate line. An accepted rate
  // is at least 80, so 0 still means not given.
  if (t.rate > 0 && t.engine != "espeak-ng")
    throw VoiceError(source + ": rate is for espeak-ng; " + t.engine + " speaks at its voice's own rate");
  return t;
}

WordTable ReadWordTable(const std::filesystem::path& file) {
  std::error_code ec;
  // With ec, a failed lookup returns false instead of throwing a filesystem error, so callers get
  // a VoiceError.
  if (!std::filesystem::is_regular_file(file, ec)) throw VoiceError("no word table " + file.string());
  std::ifstream in(file, std::ios::binary);
  if (!in) throw VoiceError("cannot read word table " + file.string());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw VoiceError("cannot read word table " + file.string());
  return ParseWordTable(bytes, file.string());
}

std::vector<std::string> MissingWords(const WordTable& table, const std::vector<std::string>& clips) {
  std::vector<std::string> missing;
  // Names are returned as they were passed in, extension included.
  for (const std::string& c : clips)
    if (!table.words.count(Stem(c))) missing.push_back(c);
  return missing;
}

std::vector<std::filesystem::path> TableDirs() {
  std::vector<std::filesystem::path> dirs;
  const std::string program = launch::ProgramFile();
  // An unknown program path gives an empty list, not a guessed folder.
  if (!program.empty()) dirs.push_back(launch::DataFolderBeside(program) / "tables");
  return dirs;
}

std::filesystem::path FindLanguageTable(const std::string& lang,
                                        const std::vector<std::filesystem::path>& dirs) {
  // Checked before lang becomes part of a path, so a slash or ".." cannot lead out of dirs.
  if (!IsPlainName(lang)) throw UsageError("--lang wants a language name like \"en\", not \"" + lang + "\"");
  std::string looked;
  for (const auto& dir : dirs) {
    const auto file = dir / (lang + ".txt");
    std::error_code ec;
    // Earlier folders win; the paths that failed are gathered for the error message.
    if (std::filesystem::is_regular_file(file, ec)) return file;
    looked += "\n  " + file.string();
  }
  throw VoiceError("no word table for language \"" + lang + "\"; looked for:" + looked +
                   "\n(give your own with --table FILE)");
}

}  // namespace zuno::voice
