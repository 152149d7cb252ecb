#pragma once
// The clock's sound lives in a module of its own (zuno-audio.so, beside the
// program in lib/zuno), so libsndfile, libpulse and what they pull in are
// loaded at the first clip rather than at every start of a clock that may
// never speak.

#include "core/platform/clip_player.h"

// The module's one entry: a new player on the sound server, owned by the caller.
#define ZUNO_AUDIO_MODULE_ENTRY "ZunoNewClipPlayer"
extern "C" zuno::ClipPlayer* ZunoNewClipPlayer();
