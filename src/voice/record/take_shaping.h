#pragma once
// A take made into a clip by make's rules: silence trimmed at both ends,
// loudness brought to the folder's other clips, the folder's pause after
// it; and takes not worth keeping told apart.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "voice/clip_shaping.h"
#include "voice/word_table.h"

namespace zuno::voice {

// What the clips already in a folder have in common.
struct FolderSound {
  int clips = 0;      // playable clips of the type measured
  int rate = 0;       // what most have; 0 when there are none
  int channels = 1;
  std::vector<float> levelsDb;  // the loudness of each one's sound
  std::optional<float> rmsDb;   // their median: what a take is brought to
  int pauseMs = 0;    // silence after the word
};

// Counts in a clip just kept at `rmsDb`, so the next take matches it too.
void AddKeptClip(FolderSound& f, float rmsDb);

// Measures the playable clips of `type` in `folder` (none if it does not
// exist). The pause is theirs; without clips the table's, as make takes it.
FolderSound MeasureFolder(const std::filesystem::path& folder, const std::string& type,
                          const std::optional<WordTable>& words, const ShapeSettings& s = {});

enum class TakeVerdict { kUsable, kSilent, kClipped };

inline constexpr float kSilentBelowDb = -50.0f;  // loudest 10 ms of a take with nothing in it
inline constexpr float kShortestSoundMs = 50.0f;  // less is a click, not a word

struct ShapedTake {
  TakeVerdict verdict = TakeVerdict::kSilent;
  std::vector<float> sound;  // the clip's samples (usable takes only)
  double seconds = 0;        // of the clip, its pause included
  float inputPeakDb = -200;  // as recorded
  float rmsDb = -200;        // of the clip's sound, as levelled
  long clippedRuns = 0;      // stretches held at full scale
};

// `take` is mono at `rate`. A take whose loudest stretch stays below
// kSilentBelowDb, or whose sound is shorter than a word can be, is silent;
// one that was held at full scale is clipped; only a usable one gets a
// sound: trimmed, levelled to the folder's loudness (make's target when
// it has none) by make's rules, the folder's pause after it.
ShapedTake ShapeTake(const std::vector<float>& take, int rate, const FolderSound& folder,
                     const ShapeSettings& s = {});

struct ClipSamples;
// A clip's channels averaged, in [-1, 1].
std::vector<float> MonoOf(const ClipSamples& clip);

}  // namespace zuno::voice
