#pragma once
// zuno-voice's command line: parsing, messages and exit status.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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

// What "record" was asked for, checked against the speech type; the
// recorder (voice/record) does it.
struct RecordRequest {
  std::filesystem::path folder;
  std::string type;
  std::optional<WordTable> words;  // --lang or --table: what each clip says
  bool all = false;                // every clip of the type, not only those missing
  std::vector<std::string> redo;   // clip file names given to --redo, in their order
  std::optional<std::filesystem::path> fromFile;  // a recording made elsewhere, imported
  std::string as;                  // the clip file it becomes
  bool force = false;              // the import may replace a clip there
  double countInS = 1.5;
  double maxLengthS = 10;
  double stopOnSilenceS = 0;       // 0: only Enter or the maximum length ends a take
};
using RecordCommand = std::function<int(const RecordRequest&, std::ostream& out, std::ostream& err)>;

std::string Usage();
// The release, the same as the clock's.
std::string VersionText();

// args without the program name. Reports go to `out`, errors and warnings
// to `err`. Returns the exit status. "record" runs `record`, which throws
// VoiceError or UsageError as the other commands do.
int RunVoiceTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PlayerFactory& player, const RecordCommand& record = {});

}  // namespace zuno::voice
