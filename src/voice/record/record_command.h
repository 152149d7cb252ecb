#pragma once
// zuno-voice record: a guided session at the terminal from the default
// sound source, or one recording made elsewhere imported.

#include <ostream>

#include "voice/record/record_session.h"
#include "voice/voice_cli.h"

namespace zuno::voice {

// The RecordCommand of the real program: the terminal on stdin, libpulse's
// default source, and the say player for playback. Throws VoiceError.
int RunRecord(const RecordRequest& r, std::ostream& out, std::ostream& err);

// --from-file: the recording trimmed, levelled and checked as a take is,
// converted to the folder's rate, and kept as a take is. Throws VoiceError
// when it is silent or clipped, or a clip is there without `force`.
int ImportRecording(const RecordRequest& r, std::ostream& out);

// The clips a session asks for, in order, with their words: those missing
// (a clip there, even one that cannot be played, is somebody's and is left
// alone), every one (--all) or the ones named (--redo).
std::vector<SessionClip> ClipsToRecord(const RecordRequest& r);

}  // namespace zuno::voice
