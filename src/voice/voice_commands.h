#pragma once
// The three things zuno-voice does with a voice folder.

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/clip_player.h"
#include "voice/clip_shaping.h"
#include "voice/pitch_match.h"
#include "voice/synthesizer.h"
#include "voice/word_table.h"

namespace zuno::voice {

struct MakeResult {
  std::vector<std::string> made;  // clip file names, in clip-set order
  std::vector<std::string> kept;  // already there, left untouched
  std::vector<std::string> keptUnplayable;  // of kept: the clock skips them
  std::string spokenBy;  // engine and voice, when something was made
  int rate = 0;
  float rmsDb = 0;  // the loudness the made clips were brought to
  // The least share of a word's sound energy (as cut from its sentence)
  // that trimming kept, and where.
  double trimKept = 1.0;
  std::string trimWorst;
  int quieter = 0;  // sentences spoken again more quietly because the engine clipped
  // The largest bend of a clip's pitch (semitones, either end) made to meet
  // the clips it joins, and where; none if the engine cannot bend.
  float bendMost = 0;
  std::string bendWorst;
};

// A clip's words as spoken inside a time of the clock and cut out of it.
struct SpokenClip {
  std::string clip;                    // file name
  std::string sentence;                // the time's words, as spoken
  std::string words;                   // the clip's own words in it
  std::pair<size_t, size_t> textPart;  // their bytes in `sentence`
  SpokenSentence spoken;               // the engine's sound and word boundaries
  EdgeBend bend;                       // semitones its ends were bent by
  size_t cutFrom = 0, cutTo = 0;       // the cut, in spoken.samples
  std::vector<float> sound;            // the cut, trimmed (not yet levelled)
};
struct ClipsFromSentences {
  std::vector<SpokenClip> clips;  // in the order asked
  int rate = 0;
  std::string spokenBy;
  int quieter = 0;
};

// Speaks each of `clips` inside a time in which `type` plays it, at its
// usual place there (see CarriersOf), and cuts it out at quiet points near
// the engine's boundaries of its words, then trims it. Where the engine
// can bend pitch, each clip is spoken again with its ends bent to meet the
// clips it joins (MatchJoins over the type's day). Throws VoiceError.
ClipsFromSentences SpeakClips(const std::string& type, const WordTable& table,
                              const std::vector<std::string>& clips, const ShapeSettings& shape = {});

// Speaks the clips `type` needs with the table's words into `folder`
// (created if missing): spoken and cut by SpeakClips, brought to one
// loudness, each followed by the table's pause. A clip already in the
// folder, playable or not, is somebody's recording and is kept unless
// `force`. Throws VoiceError naming
// the clips the table lacks, or on a synthesis or write failure; a clip is
// written to a temporary name and renamed, so a failure never leaves half a
// clip, and nothing is written if synthesis fails.
MakeResult MakeFolder(const std::filesystem::path& folder, const std::string& type, const WordTable& table,
                      bool force = false, const ShapeSettings& shape = {});

struct CheckReport {
  struct Unplayable {
    std::string clip, reason;
  };
  struct OddFormat {
    std::string clip;
    int rate = 0, channels = 0;
  };
  std::vector<std::string> needed;
  std::vector<std::string> missing;
  std::vector<Unplayable> unplayable;  // there, but the clock skips them
  std::vector<OddFormat> odd;
  int rate = 0, channels = 0;  // what most clips have
  bool Complete() const { return missing.empty() && unplayable.empty() && odd.empty(); }
};

// What `folder` lacks for `type`. Throws VoiceError if it is not a folder.
CheckReport CheckFolder(const std::filesystem::path& folder, const std::string& type);
void PrintCheckReport(const CheckReport& r, const std::filesystem::path& folder, const std::string& type,
                      std::ostream& out);

// The clip files the clock plays for hour:minute from `folder`, in order.
// Throws VoiceError if it is not a folder.
// The value most clips have; on a tie the one of the first clip given (by
// name, as check and record give them). 0 for none.
int Majority(const std::vector<int>& values);

std::vector<std::filesystem::path> SpokenClipFiles(const std::filesystem::path& folder, const std::string& type,
                                                   int hour, int minute);

// Joins the clips' samples into one WAV file; a clip that is missing or
// cannot be decoded is skipped with a warning on `err`. Throws VoiceError
// when none is left or their formats differ. `out` is replaced by a new
// file, not written through (see WriteClip). Returns the clips joined.
int WriteJoined(const std::vector<std::filesystem::path>& clips, const std::filesystem::path& out,
                std::ostream& err);

// A clip player that can tell why no sound came out.
class ReportingPlayer : public ClipPlayer {
 public:
  // Why nothing can be played at all (e.g. no sound server), or "".
  virtual std::string Unavailable() = 0;
  // Why the last Play did not reach the clip's end, or "".
  virtual std::string LastPlayFailure() = 0;
};

// Plays the clips in order as the clock does (Open, Play, Stop, Close),
// warning on `err` about a clip that is missing or unplayable. Throws
// VoiceError, naming the reason, when there is nowhere to play or a clip's
// playback fails.
void PlayClips(const std::vector<std::filesystem::path>& clips, ReportingPlayer& player, std::ostream& err);

}  // namespace zuno::voice
