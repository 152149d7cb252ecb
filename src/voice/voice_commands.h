#pragma once
// The three things zuno-voice does with a voice folder.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/platform/clip_player.h"
#include "voice/clip_shaping.h"
#include "voice/word_table.h"

namespace zuno::voice {

struct MakeResult {
  int clips = 0;
  int rate = 0;
  float rmsDb = 0;  // the loudness all clips were brought to
};

// Speaks every clip `type` needs with the table's words into `folder`
// (created if missing). Throws VoiceError naming the clips the table lacks,
// or on a synthesis or write failure; nothing is written then.
MakeResult MakeFolder(const std::filesystem::path& folder, const std::string& type, const WordTable& table,
                      const ShapeSettings& shape = {});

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
  std::vector<Unplayable> unplayable;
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
std::vector<std::filesystem::path> SpokenClipFiles(const std::filesystem::path& folder, const std::string& type,
                                                   int hour, int minute);

// Joins the clips' samples into one WAV file; a clip that is missing or
// cannot be decoded is skipped with a warning on `err`. Throws VoiceError
// when none is left or their formats differ. Returns the clips joined.
int WriteJoined(const std::vector<std::filesystem::path>& clips, const std::filesystem::path& out,
                std::ostream& err);

// Plays the clips in order as the clock does (Open, Play, Stop, Close),
// warning on `err` about a clip that is missing or cannot be played.
void PlayClips(const std::vector<std::filesystem::path>& clips, ClipPlayer& player, std::ostream& err);

}  // namespace zuno::voice
