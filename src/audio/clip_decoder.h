#pragma once
#include <cstdint>
#include <string>

#include <sndfile.h>

#include "audio/clip_probe.h"

namespace zuno {

// Streams one sound file through libsndfile, a block at a time, as
// interleaved float samples in [-1, 1]. Only regular files are opened, so a
// FIFO or a directory that happens to be named *.wav cannot block or confuse
// the library.
class ClipDecoder {
 public:
  ClipDecoder() = default;
  ~ClipDecoder();
  ClipDecoder(const ClipDecoder&) = delete;
  ClipDecoder& operator=(const ClipDecoder&) = delete;

  // Opens a native path ("/" separators). False, silently, for anything
  // ProbeClip calls unplayable.
  bool Open(const std::string& path);
  void Close();
  bool is_open() const { return file_ != nullptr; }
  const ClipInfo& info() const { return info_; }

  // Reads up to `frames` frames into buf (room for frames * channels floats).
  // Returns the frames read; 0 at the end, on error, or when not open.
  std::int64_t Read(float* buf, std::int64_t frames);

 private:
  SNDFILE* file_ = nullptr;
  int fd_ = -1;
  ClipInfo info_;
};

}  // namespace zuno
