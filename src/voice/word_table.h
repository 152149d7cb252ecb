#pragma once
// A word table: which words a speech engine speaks for each clip of a
// language.
//
//   # English
//   engine = flite      espeak-ng (when not given) or flite
//   voice = awb         the engine's voice name (required)
//   rate = 150          words per minute, espeak-ng only (optional)
//   pause = 100         ms of silence after each word (optional; the
//                       engine's measured default otherwise)
//   01h = one           clip name without ".wav" = the words
//   oclock = o'clock
//
// "#" starts a comment; blank lines are ignored.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zuno::voice {

struct WordTable {
  std::string engine = "espeak-ng";
  std::string voice;
  int rate = 0;    // 0: the voice's own
  int pause = -1;  // ms; -1: the engine's default
  std::map<std::string, std::string> words;  // clip name without ".wav" -> words
};

// `source` names the text in error messages. Throws VoiceError.
WordTable ParseWordTable(const std::string& text, const std::string& source);
WordTable ReadWordTable(const std::filesystem::path& file);

// The clips (file names, "08h.wav") of `clips` the table has no words for.
std::vector<std::string> MissingWords(const WordTable& table, const std::vector<std::string>& clips);

// Where shipped tables are looked for: tables/ in the program's data
// folder beside it (../share/zuno-data/tables), installed or in the build
// tree.
std::vector<std::filesystem::path> TableDirs();
// The table of language `lang` (e.g. "en") in the first of `dirs` that has
// one. Throws UsageError for a malformed name, VoiceError when none has it.
std::filesystem::path FindLanguageTable(const std::string& lang,
                                        const std::vector<std::filesystem::path>& dirs);

}  // namespace zuno::voice
