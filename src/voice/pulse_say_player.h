#pragma once
// The clock's own PulseAudio player, for "say": the same playback, plus the
// reasons the clock keeps to itself when no sound comes out.

#include <string>

#include "audio/pulse_clip_player.h"
#include "voice/voice_commands.h"

namespace zuno::voice {

// Why no sound server takes a connection (libpulse's reason, and where it
// looked), or "" when one does. Never starts a server; gives up after about
// `timeoutMs`.
std::string SoundServerProblem(int timeoutMs = 3000);

class PulseSayPlayer : public ReportingPlayer {
 public:
  bool Open(const std::string& path) override { return player_.Open(path); }
  void Play() override { player_.Play(); }
  void Stop() override { player_.Stop(); }
  void Close() override { player_.Close(); }
  std::string Unavailable() override { return SoundServerProblem(); }
  std::string LastPlayFailure() override;

 private:
  PulseClipPlayer player_;
};

}  // namespace zuno::voice
