#pragma once
// Reading and writing clips with libsndfile. Only regular files are opened:
// a folder or a pipe named like a clip must not block or crash.

#include <string>
#include <vector>

namespace zuno::voice {

struct ClipFormat {
  int rate = 0;
  int channels = 0;
  int format = 0;  // libsndfile's SF_FORMAT_* of the file
};

// Interleaved samples at full 32-bit scale, so 16- and 24-bit PCM come back
// exactly as stored.
struct ClipSamples {
  ClipFormat format;
  std::vector<int> samples;
  long long Frames() const { return format.channels ? static_cast<long long>(samples.size()) / format.channels : 0; }
};

// Decodes the whole file; false with a reason when it cannot. Whether the
// clock would play it at all is audio/clip_probe.h's to say.
bool ReadClip(const std::string& path, ClipSamples& clip, std::string& error);

// Writes `clip` as WAV: in the subtype of clip.format.format when WAV can
// hold it, else 16-bit PCM. The file is written beside path and renamed over
// it, so a link at path is replaced, never written through, and a failure
// leaves an old file as it was; a device or a pipe is written as it is.
bool WriteClip(const std::string& path, const ClipSamples& clip, std::string& error);
// Writes mono samples in [-1, 1] as 16-bit PCM WAV, clipping what lies
// outside; in `channels` channels, each the same sound.
bool WriteMono16(const std::string& path, const std::vector<float>& samples, int rate, std::string& error,
                 int channels = 1);

}  // namespace zuno::voice
