#pragma once
// Speech engines as libraries: words in, mono samples out, nothing played.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zuno::voice {

struct WordTable;

// One word of a spoken sentence: where it starts in the text and where the
// engine itself put it in the sound.
struct SpokenWord {
  size_t textBegin = 0;       // byte offset of the word in the text
  size_t begin = 0, end = 0;  // samples [begin, end)
};

// The engine's own pitch from sample `at` on: Hz, 0 where unvoiced.
struct PitchFrame {
  size_t at = 0;
  float hz = 0;
};

struct SpokenSentence {
  std::vector<float> samples;     // in [-1, 1) at the engine's rate
  std::vector<SpokenWord> words;  // in the order spoken
  std::vector<PitchFrame> pitch;  // in time order; empty if the engine keeps none
};

// Semitones by which a sentence's pitch is raised at sample `at` (lowered
// if negative). Between points the change goes linearly, and before the
// first and after the last it holds.
struct BendPoint {
  size_t at = 0;
  float semitones = 0;
};

// The bend at sample `at`; 0 for no points. Points are in order of `at`.
float BendAt(const std::vector<BendPoint>& bend, size_t at);

class Synthesizer {
 public:
  virtual ~Synthesizer() = default;
  virtual int SampleRate() const = 0;
  // The text spoken as one sentence, with the engine's word boundaries. An
  // engine whose output would clip speaks again more quietly, so no word
  // reaches the folder flattened at full scale.
  virtual SpokenSentence SpeakSentence(const std::string& text) = 0;
  // Whether SpeakBent can change the pitch: only an engine that makes its
  // sound from a pitch track of its own can, without touching the timing.
  virtual bool BendsPitch() const { return false; }
  // The sentence spoken as SpeakSentence speaks it, its pitch bent; its
  // words fall where they fell. Throws VoiceError unless BendsPitch.
  virtual SpokenSentence SpeakBent(const std::string& text, const std::vector<BendPoint>& bend);
  // How many sentences so far had to be spoken more quietly.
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

// Silence after each word when the table does not say, by engine: what
// joins of words cut from sentences measured closest to one synthesis.
int DefaultPauseMs(const std::string& engine);
// The table's pause, or its engine's default when it names none.
int PauseMsOf(const WordTable& table);

}  // namespace zuno::voice
