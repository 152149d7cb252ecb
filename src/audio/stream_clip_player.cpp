#include "audio/stream_clip_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "audio/clip_path.h"
#include "audio/clip_probe.h"

namespace zuno {
namespace {

// At most this much is decoded per step. The server asks for audio a
// fraction of its buffer at a time; each request is met with one decode and
// one write, so a clip costs a few wake-ups rather than one per small block.
// About 340 ms at 48 kHz, more than the server ever asks for at once, and
// no more of the file than this is ever held in memory.
constexpr std::int64_t kMaxStepFrames = 16384;
// Play() blocks the window while it runs: a clip longer than any spoken word
// by far is cut here rather than holding the clock for hours.
constexpr std::int64_t kMaxClipSeconds = 30;
// The clock wakes the output about a second ahead of a clip; a hold far
// beyond that would keep a sink busy for nothing.
constexpr int kMaxHoldMs = 60000;

}  // namespace

bool StreamClipPlayer::Open(const std::string& path) {
  decoder_.Close();
  stop_ = false;
  if (!decoder_.Open(ClipPathToNative(path))) return false;
  if (!output_->Supports(decoder_.info().rate, decoder_.info().channels)) {
    decoder_.Close();
    return false;
  }
  return true;
}

void StreamClipPlayer::Play() { PlayFrom(std::nullopt); }

void StreamClipPlayer::PlayEndingIn(std::int64_t endInMs) {
  PlayFrom(std::chrono::steady_clock::now() + std::chrono::milliseconds(endInMs));
}

void StreamClipPlayer::PlayFrom(std::optional<std::chrono::steady_clock::time_point> endAt) {
  played_ = false;
  if (!decoder_.is_open() || stop_) return;
  const int rate = decoder_.info().rate;
  const int channels = decoder_.info().channels;
  std::lock_guard<std::mutex> use(outputUse_);
  waker_.Drop();
  if (!output_->Prepare(rate, channels)) {  // no server: go on silently
    problem_ = output_->Failure();
    if (problem_.empty()) problem_ = "the sound server cannot be reached";
    return;
  }
  problem_.clear();
  const float gain = gain_.load();
  std::vector<float> block;
  std::int64_t left = kMaxClipSeconds * rate;
  // Silence ahead of a clip that must end on time, counted from when a
  // sample written now is heard; the stream plays it without a break, so
  // the clip's end lands where it was aimed.
  std::int64_t lead = 0;
  if (endAt) {
    using namespace std::chrono;
    const auto heardIn = output_->UntilHeard().value_or(microseconds(0));
    const auto startIn = *endAt - steady_clock::now() - heardIn;
    const std::int64_t frames = std::min(decoder_.info().frames, left);
    lead = std::clamp<std::int64_t>(duration_cast<microseconds>(startIn).count() * rate / 1000000 - frames, 0,
                                    std::int64_t{kMaxHoldMs} * rate / 1000);
  }
  while (!stop_) {
    if (left == 0) {  // cut here: as much as a clip may be has been queued
      played_ = true;
      break;
    }
    const std::size_t room = output_->WaitWritable(stop_);
    if (room == 0) break;
    if (lead > 0) {
      const std::int64_t want = std::min({static_cast<std::int64_t>(room), lead, kMaxStepFrames});
      block.assign(static_cast<std::size_t>(want * channels), 0.0f);
      if (!output_->Write(block.data(), static_cast<std::size_t>(want))) break;
      lead -= want;
      continue;
    }
    const std::int64_t want =
        std::min({static_cast<std::int64_t>(room), left, kMaxStepFrames});
    block.resize(static_cast<std::size_t>(want * channels));
    const std::int64_t got = decoder_.Read(block.data(), want);
    left -= got;
    if (got == 0) {
      played_ = true;
      break;
    }
    if (gain != 1.0f) {  // at full volume the samples go out exactly as decoded
      const auto samples = static_cast<std::size_t>(got * channels);
      for (std::size_t i = 0; i < samples; ++i) block[i] *= gain;
    }
    if (!output_->Write(block.data(), static_cast<std::size_t>(got))) break;
    if (got < want) {  // the end of the file: no need to wait for room to find out
      played_ = true;
      break;
    }
  }
  output_->FinishClip();
}

void StreamClipPlayer::Stop() {
  stop_ = true;
  output_->Interrupt();
}

void StreamClipPlayer::Close() {
  decoder_.Close();
  stop_ = false;
}

void StreamClipPlayer::BeginUtterance() {
  std::lock_guard<std::mutex> use(outputUse_);
  output_->BeginUtterance();
}

void StreamClipPlayer::GetReady() {
  std::lock_guard<std::mutex> use(outputUse_);
  output_->GetReady();
}

void StreamClipPlayer::SetVolume(double gain) {
  if (std::isnan(gain)) return;
  gain_ = static_cast<float>(std::clamp(gain, 0.0, 1.0));
}

std::int64_t StreamClipPlayer::ClipMs(const std::string& path) {
  const ClipProbe clip = ProbeClip(ClipPathToNative(path));
  if (!clip.Playable()) return 0;
  const std::int64_t rate = clip.info.rate;
  const std::int64_t frames = std::min(clip.info.frames, kMaxClipSeconds * rate);
  // To the nearest ms; a clip shorter than half of one still plays.
  return std::max<std::int64_t>(1, (frames * 1000 + rate / 2) / rate);
}

void StreamClipPlayer::WakeOutput(const std::string& path, int holdMs) {
  if (holdMs <= 0) return;
  waker_.Wake(ClipPathToNative(path), std::chrono::milliseconds(std::min(holdMs, kMaxHoldMs)));
}

}  // namespace zuno
