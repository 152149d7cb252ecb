/*
 * Open hands a file to the decoder, and Play then pulls blocks from it into a blocking PulseAudio
 * stream built from that clip's own rate and channels.
 */
#include "stream_per_clip_player.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <pulse/timeval.h>

#include <vector>

#include "audio/clip_path.h"

namespace zuno::bench {

bool StreamPerClipPlayer::Open(const std::string& path) {
  return decoder_.Open(ClipPathToNative(path));
}

void StreamPerClipPlayer::Play() {
  // The benchmark ignores Open's result, so Play must tolerate a closed decoder.
  if (!decoder_.is_open()) return;
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(decoder_.info().rate),
                            static_cast<uint8_t>(decoder_.info().channels)};
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  // 25 ms of audio: 1200 frames or 4800 bytes for 48 kHz mono float.
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(25 * PA_USEC_PER_MSEC, &spec));
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(-1);
  int err = 0;
  pa_simple* s = pa_simple_new(nullptr, "zuno-bench", PA_STREAM_PLAYBACK, nullptr, "clip", &spec,
                               nullptr, &attr, &err);
  if (s == nullptr) return;
  std::vector<float> block(1024 * static_cast<std::size_t>(spec.channels));
  while (const auto n = decoder_.Read(block.data(), 1024)) {
    if (pa_simple_write(s, block.data(), static_cast<std::size_t>(n) * pa_frame_size(&spec),
                        &err) < 0)
      break;
  }
  // Blocks until the queued audio has played; freeing straight away would cut off the clip's tail.
  pa_simple_drain(s, &err);
  pa_simple_free(s);
}

}  // namespace zuno::bench
