#include "audio/pulse_clip_player.h"

#include <algorithm>
#include <vector>

#include "audio/clip_path.h"

namespace zuno {
namespace {

// Decoded per step: a few ms of audio, so no more of the file than this is
// ever held in memory.
constexpr std::int64_t kBlockFrames = 1024;
// Play() blocks the window while it runs: a clip longer than any spoken word
// by far is cut here rather than holding the clock for hours.
constexpr std::int64_t kMaxClipSeconds = 30;

}  // namespace

bool PulseClipPlayer::Open(const std::string& path) {
  decoder_.Close();
  stop_ = false;
  if (!decoder_.Open(ClipPathToNative(path))) return false;
  if (!PulseOutput::Supports(decoder_.info().rate, decoder_.info().channels)) {
    decoder_.Close();
    return false;
  }
  return true;
}

void PulseClipPlayer::Play() {
  played_ = false;
  if (!decoder_.is_open() || stop_) return;
  const int channels = decoder_.info().channels;
  if (!output_.Prepare(decoder_.info().rate, channels)) return;  // no server: go on silently
  std::vector<float> block(static_cast<std::size_t>(kBlockFrames * channels));
  std::int64_t have = 0, done = 0;
  std::int64_t left = kMaxClipSeconds * decoder_.info().rate;
  while (!stop_) {
    if (done == have) {
      have = decoder_.Read(block.data(), std::min(kBlockFrames, left));
      left -= have;
      done = 0;
      played_ = have == 0;
      if (have == 0) break;
    }
    const std::size_t room = output_.WaitWritable(stop_);
    if (room == 0) break;
    const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(room), have - done);
    if (!output_.Write(block.data() + done * channels, static_cast<std::size_t>(n))) break;
    done += n;
  }
  output_.FinishClip();
}

void PulseClipPlayer::Stop() {
  stop_ = true;
  output_.Interrupt();
}

void PulseClipPlayer::Close() {
  decoder_.Close();
  stop_ = false;
}

}  // namespace zuno
