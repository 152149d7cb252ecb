/*
 * Exports a player maker under an unmangled name that dlsym can find.
 */
#include "audio/audio_module.h"

#include "audio/audio_output_factory.h"
#include "audio/stream_clip_player.h"

extern "C" __attribute__((visibility("default"))) zuno::ClipPlayer* ZunoNewClipPlayer() {
  return new zuno::StreamClipPlayer(zuno::NewAudioOutput());
}
