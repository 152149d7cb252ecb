#pragma once
#include <memory>

#include "audio/audio_output.h"
#include "audio/server_output.h"

namespace zuno {

// The output every player sends its clips to: the clock's sound module, the
// voice tool and the tests alike take it from here. `now` times its
// back-off; a test may move it on instead of sleeping.
std::unique_ptr<AudioOutput> NewAudioOutput(ServerOutput::Now now = ServerOutput::SteadyNow);

}  // namespace zuno
