#pragma once
#include <atomic>
#include <chrono>
#include <optional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "audio/audio_output.h"
#include "audio/clip_decoder.h"
#include "audio/output_waker.h"
#include "core/platform/clip_player.h"

namespace zuno {

// Decodes a clip block by block into an AudioOutput, whose one stream is
// shared by consecutive clips so an utterance sounds as one. Play() returns
// once the clip's last samples are queued, i.e. within about one server
// buffer (~250 ms) of its audible end, so the next clip follows without a
// gap. A clip is cut after 30 s. Stop() may be called from another thread
// to cut a Play() short; it never flushes what is already queued. The
// volume scales the samples written, and WakeOutput opens the output on a
// thread of the player's own; the rest runs on the caller's thread.
class StreamClipPlayer : public ClipPlayer {
 public:
  // `output` is not null.
  explicit StreamClipPlayer(std::unique_ptr<AudioOutput> output)
      : output_(std::move(output)), waker_(*output_, outputUse_) {}
  ~StreamClipPlayer() override = default;

  bool Open(const std::string& path) override;
  void Play() override;
  void PlayEndingIn(std::int64_t endInMs) override;
  void Stop() override;
  void Close() override;
  void BeginUtterance() override;
  void GetReady() override;
  std::string SoundProblem() const override { return problem_; }
  // Safe from any thread; a gain that is not a number changes nothing.
  void SetVolume(double gain) override;
  // Up to the 30 s a clip is cut at.
  std::int64_t ClipMs(const std::string& path) override;
  // Safe from any thread. A hold over a minute is held for a minute.
  void WakeOutput(const std::string& path, int holdMs) override;
  // Whether the last Play queued the whole clip (not cut short by Stop, a
  // missing server or a failed stream).
  bool PlayedToEnd() const { return played_; }
  AudioOutput& output() { return *output_; }

 private:
  // Play, with silence first while the clip's end, on the steady clock,
  // is further off than its length; none: at once.
  void PlayFrom(std::optional<std::chrono::steady_clock::time_point> endAt);

  ClipDecoder decoder_;
  std::atomic<bool> stop_{false};
  std::atomic<float> gain_{1.0f};
  bool played_ = false;
  std::string problem_;
  std::mutex outputUse_;  // held by whoever uses output_ (Stop's Interrupt aside)
  std::unique_ptr<AudioOutput> output_;  // destroyed before the decoder, after the waker
  OutputWaker waker_;  // last: its thread ends first
};

}  // namespace zuno
