/*
 * Keeps the descriptor and libsndfile handle that a successful probe hands over, until closed or
 * reopened.
 */
#include "audio/clip_decoder.h"

#include <unistd.h>

namespace zuno {

ClipDecoder::~ClipDecoder() { Close(); }

bool ClipDecoder::Open(const std::string& path) {
  Close();
  const ClipProbe probe = OpenPlayableClip(path, fd_, file_);
  if (!probe.Playable()) return false;
  info_ = probe.info;
  return true;
}

void ClipDecoder::Close() {
  // The handle goes first: it works through the descriptor, which libsndfile was told not to
  // close.
  if (file_ != nullptr) sf_close(file_);
  if (fd_ >= 0) ::close(fd_);
  file_ = nullptr;
  fd_ = -1;
  info_ = {};
}

std::int64_t ClipDecoder::Read(float* buf, std::int64_t frames) {
  if (file_ == nullptr || frames <= 0) return 0;
  const sf_count_t got = sf_readf_float(file_, buf, frames);
  return got > 0 ? got : 0;
}

}  // namespace zuno
