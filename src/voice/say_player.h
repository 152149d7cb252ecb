#pragma once
// The clock's own player, for "say": the same playback, plus the reasons
// the clock keeps to itself when no sound comes out.

#include <memory>
#include <string>

#include "audio/stream_clip_player.h"
#include "voice/voice_commands.h"

namespace zuno::voice {

class SayPlayer : public ReportingPlayer {
 public:
  explicit SayPlayer(std::unique_ptr<AudioOutput> output) : player_(std::move(output)) {}

  bool Open(const std::string& path) override { return player_.Open(path); }
  void Play() override { player_.Play(); }
  void Stop() override { player_.Stop(); }
  void Close() override { player_.Close(); }
  std::string Unavailable() override { return player_.output().ServerProblem(); }
  std::string LastPlayFailure() override;

 private:
  StreamClipPlayer player_;
};

}  // namespace zuno::voice
