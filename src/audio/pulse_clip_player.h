#pragma once
#include <atomic>
#include <string>

#include "audio/clip_decoder.h"
#include "audio/pulse_output.h"
#include "core/platform/clip_player.h"

namespace zuno {

// Plays clips through PulseAudio, one stream shared by consecutive clips so
// an utterance sounds as one. Play() returns once the clip's last samples
// are queued, i.e. within about one buffer (~250 ms) of its audible end, so
// the next clip follows without a gap. A clip is cut after 30 s. Stop() may be called from another
// thread to cut a Play() short; it never flushes what is already queued.
class PulseClipPlayer : public ClipPlayer {
 public:
  PulseClipPlayer() = default;
  ~PulseClipPlayer() override = default;

  bool Open(const std::string& path) override;
  void Play() override;
  void Stop() override;
  void Close() override;
  // Whether the last Play queued the whole clip (not cut short by Stop, a
  // missing server or a failed stream).
  bool PlayedToEnd() const { return played_; }

 private:
  ClipDecoder decoder_;
  std::atomic<bool> stop_{false};
  bool played_ = false;
  PulseOutput output_;  // last: destroyed first, after the decoder is done with
};

}  // namespace zuno
