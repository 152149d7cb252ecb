#pragma once
// The guided session: for each clip, the words to say, a count-in, the
// take, its length and level, playback, and keep / record again / skip /
// quit on single keys. Everything it says is plain lines, each question
// on a line of its own, so a screen reader follows it; nothing is redrawn.

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "voice/record/record_io.h"
#include "voice/record/take_shaping.h"

namespace zuno::voice {

struct TakeSettings {
  double countInS = 1.5;
  double maxLengthS = 10;
  double stopOnSilenceS = 0;  // 0: only a key or the maximum length ends a take
};

struct SessionClip {
  std::string clip;      // file name, "08h.wav"
  std::string words;     // what to say
  bool replaces = false;  // a clip is there, and keeping the take replaces it (asked for)
};

struct Session {
  std::filesystem::path folder;
  std::vector<SessionClip> clips;  // in the order asked
  FolderSound sound;               // what takes are levelled to
  int rate = 48000;                // of the takes and the clips written
  TakeSettings take;
};

struct SessionResult {
  std::vector<std::string> kept, skipped;
  bool quit = false;  // stopped before the last clip
};

// Plays a shaped take (mono at `rate`) back to the user; says so on the
// session's output if it cannot.
using TakePlayback = std::function<void(const std::vector<float>& sound, int rate)>;

// A kept take is in the folder at once, so stopping at any point (q, the
// end of input, a signal) loses nothing kept. Throws VoiceError when the
// source fails.
SessionResult RunSession(const Session& s, TakeRecorder& recorder, KeyReader& keys, const TakePlayback& playBack,
                         std::ostream& out);

}  // namespace zuno::voice
