#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sound_measures.h"
#include "voice/clip_shaping.h"
#include "voice/synthesizer.h"
#include "voice/voice_error.h"
#include "voice/word_cut.h"
#include "voice/word_table.h"

namespace zuno::voice::test {
namespace {

struct EngineCase {
  const char* engine;
  const char* voice;
  std::vector<std::string> words;  // a long word between two short ones
};

const EngineCase kEngines[] = {
    {"flite", "rms", {"one", "seventeen", "two"}},
    {"espeak-ng", "de", {"eins", "siebenundzwanzig", "zwei"}},
    {"espeak-ng", "ja", {"に", "さんじゅうきゅう", "ご"}},
};

WordTable TableOf(const EngineCase& c) {
  WordTable t;
  t.engine = c.engine;
  t.voice = c.voice;
  return t;
}

std::string Name(const EngineCase& c) { return std::string(c.engine) + " " + c.voice; }

// Each word of the text, where it stands in it, where the engine put it:
// the sentence's sound begins with the first word and ends with the last.
TEST(Sentence, EnginesMarkEachWordWhereItIsSpoken) {
  for (const EngineCase& c : kEngines) {
    const auto synth = OpenSynthesizer(TableOf(c));
    const SentenceText text = JoinParts(c.words);
    const SpokenSentence s = synth->SpeakSentence(text.text);
    const int rate = synth->SampleRate();
    ASSERT_EQ(s.words.size(), c.words.size()) << Name(c);
    for (size_t i = 0; i < s.words.size(); ++i) {
      EXPECT_EQ(s.words[i].textBegin, text.parts[i].first) << Name(c) << " word " << i;
      EXPECT_LT(s.words[i].begin, s.words[i].end) << Name(c) << " word " << i;
      EXPECT_LE(s.words[i].end, s.samples.size()) << Name(c);
      if (i > 0) {
        EXPECT_EQ(s.words[i].begin, s.words[i - 1].end) << Name(c) << " word " << i;
      }
    }
    const auto [first, last] = SoundSpan(SilenceMask(s.samples, rate));
    EXPECT_NEAR(Ms(first, rate), Ms(s.words.front().begin, rate), 15) << Name(c);
    // What follows the last word is at most a faint tail of it.
    const std::vector<float> after(s.samples.begin() + static_cast<std::ptrdiff_t>(s.words.back().end),
                                   s.samples.end());
    EXPECT_LT(20 * std::log10(LoudestRmsOf(after, rate, 10) / LoudestRmsOf(s.samples, rate, 10)), -25) << Name(c);
    EXPECT_GT(Ms(last, rate), Ms(s.words.back().end, rate) - 15) << Name(c);
  }
}

// The word cut from the sentence is that word: as long as the engine says
// it alone, and not its short neighbours.
TEST(Sentence, TheWordCutIsTheWordAsked) {
  for (const EngineCase& c : kEngines) {
    const auto synth = OpenSynthesizer(TableOf(c));
    const int rate = synth->SampleRate();
    const SentenceText text = JoinParts(c.words);
    const SpokenSentence s = synth->SpeakSentence(text.text);
    auto soundMs = [&](const std::vector<float>& x) {
      const auto [a, b] = SoundSpan(SilenceMask(TrimSilence(x, rate), rate));
      return Ms(b - a, rate);
    };
    const double alone = soundMs(synth->SpeakSentence(c.words[1]).samples);
    auto cutMs = [&](size_t part) {
      const auto [from, to] = CutRange(s, text.parts[part].first, text.parts[part].second, rate);
      return soundMs({s.samples.begin() + static_cast<std::ptrdiff_t>(from),
                      s.samples.begin() + static_cast<std::ptrdiff_t>(to)});
    };
    const double cut = cutMs(1);
    EXPECT_GT(cut, 0.6 * alone) << Name(c);
    EXPECT_LT(cut, 1.4 * alone) << Name(c);
    for (size_t side : {size_t{0}, size_t{2}}) EXPECT_LT(cutMs(side), 0.6 * cut) << Name(c) << " word " << side;
  }
}

// The median pitch step (semitones) from `a` to `b` over the frames both
// hear as voiced, in samples [from, to).
double HeardStep(const std::vector<float>& a, const std::vector<float>& b, int rate, size_t from, size_t to) {
  const std::vector<SoundFrame> fa = PitchFrames(a, rate, 50, 300), fb = PitchFrames(b, rate, 50, 300);
  std::vector<double> steps;
  const size_t hop = static_cast<size_t>(rate) / 200;
  for (size_t i = 0; i < std::min(fa.size(), fb.size()); ++i)
    if (i * hop >= from && i * hop < to && fa[i].likeness > 0.9 && fb[i].likeness > 0.9)
      steps.push_back(12 * std::log2(fb[i].hz / fa[i].hz));
  EXPECT_GT(steps.size(), 10u);
  if (steps.empty()) return 0;
  std::sort(steps.begin(), steps.end());
  return steps[steps.size() / 2];
}

// flite's clustergen voices bend a sentence's pitch as asked, word by
// word, and leave its timing alone: the words are where they were.
TEST(Sentence, FliteBendsPitchAndKeepsTheWordsInPlace) {
  WordTable t;
  t.engine = "flite";
  t.voice = "rms";
  const auto synth = OpenSynthesizer(t);
  ASSERT_TRUE(synth->BendsPitch());
  const int rate = synth->SampleRate();
  const SentenceText text = JoinParts({"one", "seventeen", "two"});
  const SpokenSentence plain = synth->SpeakSentence(text.text);
  ASSERT_EQ(plain.words.size(), 3u);
  const SpokenWord& middle = plain.words[1];
  // Up three semitones through "one", down to minus two across "seventeen".
  const std::vector<BendPoint> bend{{plain.words[0].end, 3.0f}, {middle.end, -2.0f}};
  const SpokenSentence bent = synth->SpeakBent(text.text, bend);
  ASSERT_EQ(bent.samples.size(), plain.samples.size());
  ASSERT_EQ(bent.words.size(), plain.words.size());
  for (size_t i = 0; i < plain.words.size(); ++i) {
    EXPECT_EQ(bent.words[i].begin, plain.words[i].begin) << i;
    EXPECT_EQ(bent.words[i].end, plain.words[i].end) << i;
  }
  // The engine's own track says what it was asked to do.
  ASSERT_EQ(bent.pitch.size(), plain.pitch.size());
  size_t voiced = 0;
  for (size_t i = 0; i < plain.pitch.size(); ++i) {
    EXPECT_EQ(bent.pitch[i].at, plain.pitch[i].at);
    if (plain.pitch[i].hz <= 0) continue;
    ++voiced;
    EXPECT_NEAR(12 * std::log2(bent.pitch[i].hz / plain.pitch[i].hz), BendAt(bend, plain.pitch[i].at), 1e-3);
  }
  EXPECT_GT(voiced, plain.pitch.size() / 3);
  // And the sound has it: "one" a good three semitones up, "two" two down.
  EXPECT_NEAR(HeardStep(plain.samples, bent.samples, rate, plain.words[0].begin, plain.words[0].end), 3.0, 0.5);
  EXPECT_NEAR(HeardStep(plain.samples, bent.samples, rate, plain.words[2].begin, plain.words[2].end), -2.0, 0.5);
}

TEST(Sentence, EnginesWithoutAPitchTrackRefuseToBendIt) {
  const std::pair<const char*, const char*> voices[] = {{"flite", "kal16"}, {"espeak-ng", "de"}};
  for (const auto& [engine, voice] : voices) {
    WordTable t;
    t.engine = engine;
    t.voice = voice;
    const auto synth = OpenSynthesizer(t);
    EXPECT_FALSE(synth->BendsPitch()) << voice;
    EXPECT_TRUE(synth->SpeakSentence("one two").pitch.empty()) << voice;
    EXPECT_THROW(synth->SpeakBent("one two", {{0, 1.0f}}), VoiceError) << voice;
  }
}

}  // namespace
}  // namespace zuno::voice::test
