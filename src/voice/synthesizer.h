#pragma once
// Speech engines as libraries: words in, mono samples out, nothing played.

#include <memory>
#include <string>
#include <vector>

namespace zuno::voice {

struct WordTable;

class Synthesizer {
 public:
  virtual ~Synthesizer() = default;
  virtual int SampleRate() const = 0;
  // The words spoken, as samples in [-1, 1) at SampleRate(). An engine
  // whose output would clip speaks again more quietly, so no word reaches
  // the folder flattened at full scale.
  virtual std::vector<float> Speak(const std::string& words) = 0;
  // How many words so far had to be spoken more quietly.
  virtual int QuieterWords() const { return 0; }
  // "espeak-ng voice en-us+klatt4, 175 words a minute", for reports.
  virtual std::string Describe() const = 0;
};

// The engine, voice and rate the table names. espeak-ng keeps one global
// state, so only one espeak-ng synthesiser may exist at a time. An unknown
// engine or voice, a second espeak-ng synthesiser, or missing voice data
// throws VoiceError.
std::unique_ptr<Synthesizer> OpenSynthesizer(const WordTable& table);

// The engines a table may name, for messages: "espeak-ng, flite".
std::string EngineList();

// Silence after each word when the table does not say, by engine: what the
// intelligibility bench measured best.
int DefaultPauseMs(const std::string& engine);

}  // namespace zuno::voice
