#pragma once
// Takes from the default sound source through libpulse, the library the
// player uses (PipeWire's pulse server serves it too).

#include <string>

#include "voice/record/record_io.h"

struct pa_simple;

namespace zuno::voice {

struct SourceInfo {
  std::string name;         // the server's name for it, "alsa_input..."
  std::string description;  // for people, "Built-in Audio Analog Stereo"
  int rate = 0;             // its own sample rate
  bool monitor = false;     // it records what a sink plays, not a microphone
};

// The source a recording takes when none is named: PULSE_SOURCE, else the
// server's default. Never starts a server. Throws VoiceError saying why
// there is none (no server, where it was looked for; no source).
SourceInfo DefaultSource();

class PulseRecorder : public TakeRecorder {
 public:
  explicit PulseRecorder(SourceInfo source) : source_(std::move(source)) {}
  ~PulseRecorder() override { End(); }
  PulseRecorder(const PulseRecorder&) = delete;
  PulseRecorder& operator=(const PulseRecorder&) = delete;

  void Begin(int rate) override;
  void Read(float* samples, std::size_t frames) override;
  std::size_t Pending() override;
  void End() override;

 private:
  SourceInfo source_;
  pa_simple* stream_ = nullptr;
  int rate_ = 0;
};

}  // namespace zuno::voice
