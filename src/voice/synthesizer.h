#pragma once
// espeak-ng as a library: words in, mono samples out, nothing played.

#include <string>
#include <vector>

namespace zuno::voice {

// espeak-ng keeps one global state (voice, rate, callback), so only one
// Synthesizer may exist at a time. Constructing a second one, an unknown
// voice or missing voice data throws VoiceError.
class Synthesizer {
 public:
  explicit Synthesizer(const std::string& voice, int wordsPerMinute = 0);
  ~Synthesizer();
  Synthesizer(const Synthesizer&) = delete;
  Synthesizer& operator=(const Synthesizer&) = delete;

  int SampleRate() const { return rate_; }
  // The words spoken, as samples in [-1, 1) at SampleRate().
  std::vector<float> Speak(const std::string& words);

 private:
  int rate_ = 0;
};

}  // namespace zuno::voice
