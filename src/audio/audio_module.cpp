#include "audio/audio_module.h"

#include <memory>

#include "audio/pulse_output.h"
#include "audio/stream_clip_player.h"

extern "C" __attribute__((visibility("default"))) zuno::ClipPlayer* ZunoNewClipPlayer() {
  return new zuno::StreamClipPlayer(std::make_unique<zuno::PulseOutput>());
}
