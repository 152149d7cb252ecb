#include <gtest/gtest.h>

#include <cmath>

#include "sound_measures.h"
#include "voice/clip_shaping.h"
#include "voice/synthesizer.h"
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

}  // namespace
}  // namespace zuno::voice::test
