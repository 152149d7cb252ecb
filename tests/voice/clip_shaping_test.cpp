#include <gtest/gtest.h>

#include <cmath>

#include "voice/clip_shaping.h"

namespace zuno::voice {
namespace {

constexpr int kRate = 22050;

std::vector<float> Tone(size_t frames, float amplitude) {
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = amplitude * std::sin(0.07f * static_cast<float>(i) + 0.3f);
  return s;
}

std::vector<float> Cat(std::initializer_list<std::vector<float>> parts) {
  std::vector<float> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

float Db(float x) { return 20.0f * std::log10(x); }

TEST(ClipShaping, TrimKeepsTheSoundAndTheMargin) {
  struct Case {
    size_t before, sound, after;
    float marginMs;
  };
  const Case cases[] = {{4000, 2205, 6000, 10}, {4000, 2205, 6000, 3}, {100, 3000, 50, 10}, {0, 1000, 0, 10},
                        {5000, 500, 5000, 0}};
  for (const Case& c : cases) {
    const auto in = Cat({std::vector<float>(c.before), Tone(c.sound, 0.5f), std::vector<float>(c.after)});
    ShapeSettings s;
    s.marginMs = c.marginMs;
    const auto margin = static_cast<size_t>(std::lround(c.marginMs * kRate / 1000));
    const size_t expected = std::min(c.before, margin) + c.sound + std::min(c.after, margin);
    // The tone's first and last samples may fall under the threshold.
    EXPECT_NEAR(static_cast<double>(TrimSilence(in, kRate, s).size()), static_cast<double>(expected), 3)
        << c.before << " " << c.sound << " " << c.after << " margin " << c.marginMs;
  }
}

TEST(ClipShaping, QuietHissCountsAsSilence) {
  std::vector<float> hiss = Tone(3000, 0.5f * std::pow(10.0f, -50.0f / 20.0f));
  const auto in = Cat({hiss, Tone(1000, 0.5f), hiss});
  EXPECT_LT(TrimSilence(in, kRate).size(), 1000u + 2 * 221 + 4);
}

// Silence is measured against the word's loudest 10 ms, not its highest
// sample, and sound needs a few ms of it: a click inside a soft word keeps
// the word's soft ends, a faint tick in the silence around it is cut.
TEST(ClipShaping, ClicksNeitherCutTheWordNorCountAsSound) {
  struct Case {
    const char* name;
    std::vector<float> in;
    size_t expected;  // the word, plus the margins
  };
  const auto margin = static_cast<size_t>(std::lround(ShapeSettings{}.marginMs * kRate / 1000));
  auto clicked = [](std::vector<float> s, size_t at, float value) {
    s[at] = value;
    return s;
  };
  const Case cases[] = {
      {"click in a soft word",
       Cat({std::vector<float>(3000), Tone(2000, 0.004f), clicked(Tone(1000, 0.02f), 500, 0.95f), Tone(2000, 0.004f),
            std::vector<float>(3000)}),
       5000 + 2 * margin},
      {"faint tick before the word",
       Cat({std::vector<float>(1000), clicked(std::vector<float>(2000), 100, 0.01f), Tone(2000, 0.3f),
            std::vector<float>(3000)}),
       2000 + 2 * margin},
      {"faint tick after the word",
       Cat({std::vector<float>(3000), Tone(2000, 0.3f), clicked(std::vector<float>(2000), 1500, -0.01f),
            std::vector<float>(1000)}),
       2000 + 2 * margin},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(static_cast<double>(TrimSilence(c.in, kRate).size()), static_cast<double>(c.expected), 3) << c.name;
}

TEST(ClipShaping, CutsFadeFromZero) {
  const auto out = TrimSilence(Cat({std::vector<float>(3000), Tone(3000, 0.8f)}), kRate);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), 0.0f);
  EXPECT_EQ(out.back(), 0.0f);
}

TEST(ClipShaping, SilenceTrimsToNothing) {
  EXPECT_TRUE(TrimSilence(std::vector<float>(5000), kRate).empty());
  EXPECT_TRUE(TrimSilence({}, kRate).empty());
}

TEST(ClipShaping, AllClipsGoToTheTarget) {
  std::vector<std::vector<float>> clips = {Tone(5000, 0.01f), Tone(3000, 0.2f), Tone(4000, 0.9f)};
  EXPECT_NEAR(NormaliseTogether(clips), ShapeSettings{}.targetRmsDb, 0.01);
  for (const auto& c : clips) EXPECT_NEAR(Db(RmsOf(c)), ShapeSettings{}.targetRmsDb, 0.01);
}

// A tone with a click: its peak stands `crestDb` above its RMS (long, so
// the click itself adds next to nothing to the RMS).
std::vector<float> Peaky(float crestDb) {
  auto s = Tone(100000, 0.1f);
  s[2500] = std::pow(10.0f, crestDb / 20.0f) * RmsOf(s);
  return s;
}

TEST(ClipShaping, APeakyClipLowersTheWholeFolder) {
  struct Case {
    float crestDb, levelDb;
  };
  // Target -20, ceiling -1: up to 19 dB of crest fits; then the folder
  // goes down with it, but by no more than 6 dB.
  const Case cases[] = {{10, -20}, {19, -20}, {22, -23}, {25, -26}, {30, -26}};
  for (const Case& c : cases) {
    std::vector<std::vector<float>> clips = {Tone(5000, 0.3f), Peaky(c.crestDb), Tone(2000, 0.05f)};
    EXPECT_NEAR(NormaliseTogether(clips), c.levelDb, 0.05) << c.crestDb;
    for (const auto& s : clips) EXPECT_LE(Db(PeakOf(s)), ShapeSettings{}.ceilingDb + 0.001) << c.crestDb;
    EXPECT_NEAR(Db(RmsOf(clips[0])), c.levelDb, 0.05) << c.crestDb;
    EXPECT_NEAR(Db(RmsOf(clips[2])), c.levelDb, 0.05) << c.crestDb;
    // Only past the 6 dB the peaky clip is held at the ceiling, quieter.
    EXPECT_NEAR(Db(RmsOf(clips[1])), std::min(c.levelDb, ShapeSettings{}.ceilingDb - c.crestDb), 0.05);
  }
}

TEST(ClipShaping, SilentClipsAreLeftAlone) {
  std::vector<std::vector<float>> clips = {std::vector<float>(100), {}, Tone(1000, 0.5f)};
  NormaliseTogether(clips);
  EXPECT_EQ(clips[0], std::vector<float>(100));
  EXPECT_TRUE(clips[1].empty());
  EXPECT_NEAR(Db(RmsOf(clips[2])), ShapeSettings{}.targetRmsDb, 0.01);
}

}  // namespace
}  // namespace zuno::voice
