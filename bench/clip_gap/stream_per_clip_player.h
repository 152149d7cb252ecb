#pragma once
#include <string>

#include "audio/clip_decoder.h"
#include "core/platform/clip_player.h"

namespace zuno::bench {

// The straightforward player the benchmark compares against: a fresh
// pa_simple stream for every clip, drained and closed before Play returns.
// Same buffer size as the clock's output, so only the stream handling differs.
class StreamPerClipPlayer : public ClipPlayer {
 public:
  bool Open(const std::string& path) override;
  void Play() override;
  void Stop() override {}
  void Close() override { decoder_.Close(); }

 private:
  ClipDecoder decoder_;
};

}  // namespace zuno::bench
