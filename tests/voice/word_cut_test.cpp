#include <gtest/gtest.h>

#include <cmath>

#include "voice/voice_error.h"
#include "voice/word_cut.h"

namespace zuno::voice {
namespace {

constexpr int kRate = 16000;

std::vector<float> Tone(size_t frames, float amplitude, float step) {
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = amplitude * std::sin(step * static_cast<float>(i) + 0.4f);
  return s;
}

void Append(std::vector<float>& to, const std::vector<float>& part) { to.insert(to.end(), part.begin(), part.end()); }

TEST(WordCut, PartsJoinedWithTheirPlaces) {
  const SentenceText s = JoinParts({"はちじ", "e venti", "ten"});
  EXPECT_EQ(s.text, "はちじ e venti ten");
  ASSERT_EQ(s.parts.size(), 3u);
  EXPECT_EQ(s.text.substr(s.parts[0].first, s.parts[0].second - s.parts[0].first), "はちじ");
  EXPECT_EQ(s.text.substr(s.parts[1].first, s.parts[1].second - s.parts[1].first), "e venti");
  EXPECT_EQ(s.text.substr(s.parts[2].first, s.parts[2].second - s.parts[2].first), "ten");
}

// A loud stretch with a quiet dip 2 ms after the boundary: the cut moves
// into the dip, onto a zero crossing, and no further than the search reach.
TEST(WordCut, CutsAtTheQuietestPointNearTheBoundary) {
  std::vector<float> s = Tone(800, 0.5f, 0.21f);
  Append(s, Tone(40, 0.01f, 0.21f));  // samples 800-839
  Append(s, Tone(800, 0.5f, 0.21f));
  const size_t at = 772;  // 2 ms before the dip, well inside the 5 ms reach
  const size_t cut = QuietCutPoint(s, at, kRate);
  EXPECT_GE(cut, 800u);
  EXPECT_LE(cut, 840u);
  EXPECT_LE(s[cut - 1] * s[cut], 0.0f) << "not at a zero crossing: " << s[cut - 1] << " " << s[cut];

  // The same dip beyond the reach (5 ms = 80 samples) is not taken.
  const size_t far = QuietCutPoint(s, 600, kRate);
  EXPECT_LE(far > 600 ? far - 600 : 600 - far, 80u);
  EXPECT_LE(s[far - 1] * s[far], 0.0f);
}

TEST(WordCut, CutPointsStayInTheSound) {
  const std::vector<float> s = Tone(500, 0.3f, 0.1f);
  EXPECT_LE(QuietCutPoint(s, 0, kRate), 80u);
  EXPECT_LE(QuietCutPoint(s, 900, kRate), 500u);
  EXPECT_GE(QuietCutPoint(s, 900, kRate), 420u);
  EXPECT_LE(QuietCutPoint(s, 3, kRate), 83u);
  EXPECT_EQ(QuietCutPoint({}, 10, kRate), 0u);
}

// Three "words" of distinct pitch with a short dip between them, as an
// engine would report them: the middle part of the text gives the middle
// tone whole, and none of its neighbours.
TEST(WordCut, CutsTheWordsOfThePartGiven) {
  SpokenSentence sentence;
  const SentenceText text = JoinParts({"one", "two three", "four"});
  const float steps[] = {0.05f, 0.12f, 0.2f, 0.3f};
  for (int w = 0; w < 4; ++w) {
    SpokenWord word;
    word.begin = sentence.samples.size();
    Append(sentence.samples, Tone(30, 0.002f, steps[w]));
    Append(sentence.samples, Tone(1600, 0.6f, steps[w]));
    Append(sentence.samples, Tone(30, 0.002f, steps[w]));
    word.end = sentence.samples.size();
    sentence.words.push_back(word);
  }
  sentence.words[0].textBegin = text.text.find("one");
  sentence.words[1].textBegin = text.text.find("two");
  sentence.words[2].textBegin = text.text.find("three");
  sentence.words[3].textBegin = text.text.find("four");

  const auto [begin, end] = SpanOfText(sentence, text.parts[1].first, text.parts[1].second);
  EXPECT_EQ(begin, sentence.words[1].begin);
  EXPECT_EQ(end, sentence.words[2].end);
  const auto [from, to] = CutRange(sentence, text.parts[1].first, text.parts[1].second, kRate);
  const std::vector<float> cut(sentence.samples.begin() + static_cast<std::ptrdiff_t>(from),
                               sentence.samples.begin() + static_cast<std::ptrdiff_t>(to));
  // Both tones whole, cut in the quiet dips around them.
  EXPECT_GE(cut.size(), 2u * 1600 + 2 * 30);
  EXPECT_LE(cut.size(), 2u * 1660 + 2 * 30);
  EXPECT_LT(std::fabs(cut.front()), 0.01f);
  EXPECT_LT(std::fabs(cut.back()), 0.01f);

  EXPECT_THROW(SpanOfText(sentence, text.text.size(), text.text.size() + 3), VoiceError);
}

}  // namespace
}  // namespace zuno::voice
