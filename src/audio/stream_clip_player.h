#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "audio/audio_output.h"
#include "audio/clip_decoder.h"
#include "core/platform/clip_player.h"

namespace zuno {

// Decodes a clip block by block into an AudioOutput, whose one stream is
// shared by consecutive clips so an utterance sounds as one. Play() returns
// once the clip's last samples are queued, i.e. within about one server
// buffer (~250 ms) of its audible end, so the next clip follows without a
// gap. A clip is cut after 30 s. Stop() may be called from another thread
// to cut a Play() short; it never flushes what is already queued.
class StreamClipPlayer : public ClipPlayer {
 public:
  // `output` is not null.
  explicit StreamClipPlayer(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}
  ~StreamClipPlayer() override = default;

  bool Open(const std::string& path) override;
  void Play() override;
  void Stop() override;
  void Close() override;
  void BeginUtterance() override { output_->BeginUtterance(); }
  void GetReady() override { output_->GetReady(); }
  std::string SoundProblem() const override { return problem_; }
  // Whether the last Play queued the whole clip (not cut short by Stop, a
  // missing server or a failed stream).
  bool PlayedToEnd() const { return played_; }
  AudioOutput& output() { return *output_; }

 private:
  ClipDecoder decoder_;
  std::atomic<bool> stop_{false};
  bool played_ = false;
  std::string problem_;
  std::unique_ptr<AudioOutput> output_;  // last: destroyed first, after the decoder is done with
};

}  // namespace zuno
