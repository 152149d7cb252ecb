#include "audio/stream_clip_player.h"

#include <algorithm>
#include <vector>

#include "audio/clip_path.h"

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

void StreamClipPlayer::Play() {
  played_ = false;
  if (!decoder_.is_open() || stop_) return;
  const int channels = decoder_.info().channels;
  if (!output_->Prepare(decoder_.info().rate, channels)) {  // no server: go on silently
    problem_ = output_->Failure();
    if (problem_.empty()) problem_ = "the sound server cannot be reached";
    return;
  }
  problem_.clear();
  std::vector<float> block;
  std::int64_t left = kMaxClipSeconds * decoder_.info().rate;
  while (!stop_) {
    if (left == 0) {  // cut here: as much as a clip may be has been queued
      played_ = true;
      break;
    }
    const std::size_t room = output_->WaitWritable(stop_);
    if (room == 0) break;
    const std::int64_t want =
        std::min({static_cast<std::int64_t>(room), left, kMaxStepFrames});
    block.resize(static_cast<std::size_t>(want * channels));
    const std::int64_t got = decoder_.Read(block.data(), want);
    left -= got;
    if (got == 0) {
      played_ = true;
      break;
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

}  // namespace zuno
