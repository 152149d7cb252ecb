#pragma once
// The one rule for whether a clip can be played: the player, and the voice
// tool's check and say, all ask it, so a folder the tool calls complete is
// one the clock speaks in full.

#include <sndfile.h>

#include <cstdint>
#include <string>

namespace zuno {

struct ClipInfo {
  std::int64_t frames = 0;
  int rate = 0;
  int channels = 0;
  int format = 0;  // libsndfile SF_FORMAT_* (container | encoding)
};

struct ClipProbe {
  // Empty when the clip is playable; otherwise why the clock skips it,
  // e.g. "data cut short: the header promises 16000 frames, the file holds 8000".
  std::string problem;
  ClipInfo info;  // filled when playable
  bool Playable() const { return problem.empty(); }
};

// A clip is playable when it is a regular file (not a folder, FIFO or
// device), not empty, with a header libsndfile accepts, at least one frame,
// a format the sound server takes, and all the data its header promises.
// Reads the header only, never the samples. Never blocks on a FIFO.
ClipProbe ProbeClip(const std::string& path);

// The same, keeping the clip open for decoding when it is playable: then
// `fd` and `file` belong to the caller (sf_close, then close). On failure
// both are left -1 and null.
ClipProbe OpenPlayableClip(const std::string& path, int& fd, SNDFILE*& file);

}  // namespace zuno
