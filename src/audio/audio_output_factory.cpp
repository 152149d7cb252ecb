/*
 * Pairs ServerOutput, which takes ownership, with PulseAudio as the one server behind it.
 */
#include "audio/audio_output_factory.h"

#include <utility>

#include "audio/pulse_server.h"

namespace zuno {

std::unique_ptr<AudioOutput> NewAudioOutput(ServerOutput::Now now) {
  return std::make_unique<ServerOutput>(std::make_unique<PulseServer>(), std::move(now));
}

}  // namespace zuno
