#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "sound_measures.h"
#include "voice/carrier_sentences.h"
#include "voice/rule_clips.h"
#include "voice/synthesizer.h"
#include "voice/voice_commands.h"
#include "voice/word_cut.h"
#include "voice_fixture.h"

namespace zuno::voice::test {
namespace {

// The shipped tables of one engine each: flite speaks English, espeak-ng
// German and Japanese. Silence allowed at a join: the pause and the two
// margins that trimming keeps.
struct Language {
  const char* lang;
  const char* type;
  double joinSilenceMs;
};
const Language kLanguages[] = {{"en", "En", 60}, {"de", "Ge", 20}, {"ja", "Ja", 20}};

// Times that between them join every kind of clip to every kind it follows.
const std::pair<int, int> kTimes[] = {{8, 0},  {8, 5},   {20, 13}, {7, 47},  {12, 59}, {1, 10},
                                      {4, 1},  {20, 21}, {9, 30},  {11, 45}, {3, 17},  {6, 52}};

struct Made {
  fs::path folder;
  WordTable table;
  int pauseFrames = 0;
};

// Each language's folder, made once for all these tests.
const Made& MadeFolder(const Language& l) {
  static TempDir dir;
  static std::map<std::string, Made> made;
  auto it = made.find(l.lang);
  if (it != made.end()) return it->second;
  Made m;
  m.folder = dir.Path() / l.lang;
  m.table = ReadWordTable(FindLanguageTable(l.lang, TableDirs()));
  const MakeResult r = MakeFolder(m.folder, l.type, m.table);
  const int pauseMs = m.table.pause >= 0 ? m.table.pause : DefaultPauseMs(m.table.engine);
  m.pauseFrames = pauseMs * r.rate / 1000;
  return made.emplace(l.lang, std::move(m)).first->second;
}

// The clip's word, without the pause after it.
std::vector<float> WordOf(const Made& m, const std::string& clip) {
  ReadBack r = ReadPcm(m.folder / clip);
  EXPECT_GE(r.samples.size(), static_cast<size_t>(m.pauseFrames)) << clip;
  r.samples.resize(r.samples.size() - std::min(r.samples.size(), static_cast<size_t>(m.pauseFrames)));
  return ToFloat(r.samples);
}

double Correlation(const std::vector<float>& a, const std::vector<float>& b, size_t at) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += static_cast<double>(a[i]) * b[at + i];
    aa += static_cast<double>(a[i]) * a[i];
    bb += static_cast<double>(b[at + i]) * b[at + i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

size_t Distance(size_t a, size_t b) { return a > b ? a - b : b - a; }

// Each clip is its own word out of the time it was spoken in: cut within a
// few ms of the engine's boundaries of that word, at a zero crossing, and
// trimmed of silence only, none of the word's sound left outside.
TEST(SentenceClips, EachClipIsItsWordCutWholeFromItsSentence) {
  for (const Language& l : kLanguages) {
    const WordTable table = ReadWordTable(FindLanguageTable(l.lang, TableDirs()));
    const std::vector<std::string> clips = ClipSet(l.type);
    const ClipsFromSentences spoken = SpeakClips(l.type, table, clips);
    const auto carriers = CarriersOf(l.type);
    const int rate = spoken.rate;
    const size_t reach = static_cast<size_t>(CutSettings{}.searchMs * static_cast<float>(rate) / 1000.0f);
    ASSERT_EQ(spoken.clips.size(), clips.size()) << l.lang;
    for (const SpokenClip& c : spoken.clips) {
      const Carrier& carrier = carriers.at(c.clip);
      std::vector<std::string> parts;
      for (const auto& x : carrier.clips) parts.push_back(table.words.at(fs::path(x).stem().string()));
      const SentenceText text = JoinParts(parts);
      const std::string what = std::string(l.lang) + " " + c.clip + " from \"" + text.text + "\"";
      EXPECT_EQ(c.sentence, text.text) << what;
      const auto [begin, end] = SpanOfText(c.spoken, text.parts[carrier.index].first, text.parts[carrier.index].second);
      EXPECT_LE(Distance(c.cutFrom, begin), reach) << what;
      EXPECT_LE(Distance(c.cutTo, end), reach) << what;
      const std::vector<float>& x = c.spoken.samples;
      for (size_t cut : {c.cutFrom, c.cutTo})
        if (cut > 0 && cut < x.size()) {
          EXPECT_LE(x[cut - 1] * x[cut], 0.0f) << what << ": no zero crossing at " << cut;
        }

      ASSERT_GT(c.sound.size(), 0u) << what;
      ASSERT_LE(c.sound.size(), c.cutTo - c.cutFrom) << what;
      double best = -1;
      size_t at = c.cutFrom;
      for (size_t o = c.cutFrom; o + c.sound.size() <= c.cutTo; ++o)
        if (const double r = Correlation(c.sound, x, o); r > best) {
          best = r;
          at = o;
        }
      EXPECT_GT(best, 0.99) << what << ": not the sentence's own samples";
      const std::vector<bool> silent = SilenceMask(x, rate, LoudestRmsOf(c.sound, rate, 10.0f));
      for (size_t i = begin + reach; i < at; ++i)
        ASSERT_TRUE(silent[i]) << what << ": lost " << Ms(at - i, rate) << " ms of its start";
      for (size_t i = at + c.sound.size(); i + reach < end; ++i)
        ASSERT_TRUE(silent[i]) << what << ": lost " << Ms(end - reach - i, rate) << " ms of its end";
    }
  }
}

// Trimmed to the sound, unclipped, and all at one loudness.
TEST(SentenceClips, ClipsBeginWithTheirSoundAndShareOneLevel) {
  const ShapeSettings shape;
  for (const Language& l : kLanguages) {
    const Made& m = MadeFolder(l);
    double quietest = 0, loudest = -100;
    for (const std::string& clip : ClipSet(l.type)) {
      const std::vector<float> word = WordOf(m, clip);
      const int rate = ReadPcm(m.folder / clip).rate;
      const std::string what = std::string(l.lang) + " " + clip;
      const auto [first, last] = SoundSpan(SilenceMask(word, rate));
      EXPECT_LE(Ms(first, rate), shape.marginMs + 3) << what << ": silence before the word";
      EXPECT_LE(Ms(word.size() - last, rate), shape.marginMs + 3) << what << ": silence after the word";
      EXPECT_LT(std::fabs(word.front()), 0.01f) << what;
      EXPECT_LT(std::fabs(word.back()), 0.01f) << what;
      EXPECT_LE(20 * std::log10(PeakOf(word)), shape.ceilingDb + 0.05) << what;
      const double rms = 20 * std::log10(RmsOf(word));
      quietest = std::min(quietest, rms);
      loudest = std::max(loudest, rms);
    }
    EXPECT_LT(loudest - quietest, 0.2) << l.lang;
    EXPECT_LT(loudest, shape.targetRmsDb + 0.1) << l.lang;
  }
}

// Said as the clock says them, the clips leave no more silence between
// words than the pause and the margins, and last (median) at most 1.15
// times as long as the engine speaking the same words at once.
TEST(SentenceClips, JoinsAreAsTightAsOneSentence) {
  for (const Language& l : kLanguages) {
    const Made& m = MadeFolder(l);
    TempDir out;
    std::vector<double> ratios;
    for (const auto& [hour, minute] : kTimes) {
      const std::vector<std::string> clips = SpokenClips(l.type, hour, minute);
      const std::string time = std::to_string(hour) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute);
      const std::string what = std::string(l.lang) + " " + time;
      const ToolRun said = RunTool({"say", m.folder.string(), "--type", l.type, time, "-o", out.File("t.wav")});
      ASSERT_EQ(said.status, 0) << what << ": " << said.err;
      const ReadBack r = ReadPcm(out.File("t.wav"));
      const std::vector<float> joined = ToFloat(r.samples);
      const std::vector<bool> silent = SilenceMask(joined, r.rate);
      size_t at = 0;
      std::vector<std::pair<size_t, size_t>> sound;  // of each clip, in the joined utterance
      for (const std::string& clip : clips) {
        const size_t n = ReadPcm(m.folder / clip).samples.size();
        const auto [first, last] = SoundSpan({silent.begin() + static_cast<std::ptrdiff_t>(at),
                                              silent.begin() + static_cast<std::ptrdiff_t>(at + n)});
        sound.emplace_back(at + first, at + last);
        at += n;
      }
      ASSERT_EQ(at, joined.size()) << what;
      for (size_t i = 1; i < sound.size(); ++i)
        EXPECT_LE(Ms(sound[i].first - sound[i - 1].second, r.rate), l.joinSilenceMs)
            << what << ": silence between " << clips[i - 1] << " and " << clips[i];

      std::vector<std::string> words;
      for (const auto& c : clips) words.push_back(m.table.words.at(fs::path(c).stem().string()));
      const auto synth = OpenSynthesizer(m.table);
      const std::vector<float> once = synth->SpeakSentence(JoinParts(words).text).samples;
      const auto [a, b] = SoundSpan(SilenceMask(once, synth->SampleRate()));
      const auto [c, d] = SoundSpan(silent);
      ratios.push_back(Ms(d - c, r.rate) / Ms(b - a, synth->SampleRate()));
      EXPECT_LT(ratios.back(), 1.3) << what;
    }
    std::sort(ratios.begin(), ratios.end());
    EXPECT_LE(ratios[ratios.size() / 2], 1.15) << l.lang << ": duration against one synthesis, median";
  }
}

// Wherever the clock joins two clips, the second starts in pitch about
// where the first ended, as within one sentence: heard from the clips'
// sound, over every join of the day as often as the clock plays it.
TEST(SentenceClips, JoinsKeepThePitchOfOneSentence) {
  for (const Language& l : kLanguages) {
    const Made& m = MadeFolder(l);
    std::map<std::string, std::vector<float>> words;
    int rate = 0;
    std::vector<double> pitches;
    for (const std::string& clip : ClipSet(l.type)) {
      words[clip] = WordOf(m, clip);
      rate = ReadPcm(m.folder / clip).rate;
      const std::vector<SoundFrame> f = PitchFrames(words[clip], rate, 50, 400, 20);
      double top = 0;
      for (const SoundFrame& s : f) top = std::max(top, s.rms);
      for (const SoundFrame& s : f)
        if (s.likeness >= 0.85 && s.rms >= top * std::pow(10.0, -30.0 / 20.0)) pitches.push_back(s.hz);
    }
    ASSERT_FALSE(pitches.empty()) << l.lang;
    std::sort(pitches.begin(), pitches.end());
    // Edges are looked for within 8 semitones of the voice's median pitch,
    // which keeps them off the octave below.
    const double median = pitches[pitches.size() / 2];
    const double fmin = median * std::exp2(-8.0 / 12), fmax = median * std::exp2(8.0 / 12);
    std::map<std::string, std::pair<double, double>> edges;  // start, end
    for (const auto& [clip, x] : words)
      edges[clip] = {OnsetPitch(x, rate, fmin, fmax), OnsetPitch({x.rbegin(), x.rend()}, rate, fmin, fmax)};
    std::vector<double> steps;
    size_t joins = 0;
    for (const std::vector<std::string>& utterance : SpokenDay(l.type))
      for (size_t i = 1; i < utterance.size(); ++i, ++joins) {
        const double end = edges.at(utterance[i - 1]).second, start = edges.at(utterance[i]).first;
        if (end > 0 && start > 0) steps.push_back(std::fabs(12 * std::log2(start / end)));
      }
    ASSERT_GT(steps.size(), joins * 9 / 10) << l.lang << ": joins with a pitch both sides";
    std::sort(steps.begin(), steps.end());
    EXPECT_LE(steps[steps.size() / 2], 1.5) << l.lang << ": pitch step at a join, median semitones";
  }
}

}  // namespace
}  // namespace zuno::voice::test
