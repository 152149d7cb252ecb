/*
 * Checks how the pitch at the ends of spoken clips is measured, how clips that follow one another
 * are bent to meet, and how such a bend is laid over a cut and read at a sample. Edge pitches are
 * in Hz, with 0 for no voicing, while steps and bends are in semitones. Each function under test
 * gets input made up here, none another's result, so the wanted figures can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "voice/pitch_match.h"

namespace zuno::voice::test {
namespace {

constexpr int kRate = 16000;
constexpr size_t kHop = 80;  // 5 ms frames

// In semitones, positive when the pitch rises: 100 to 200 Hz gives 12. Both pitches must be above
// 0, or the result is not finite.
float Step(float fromHz, float toHz) { return 12.0f * std::log2(toHz / fromHz); }

// A sentence of `hz.size()` frames: each a loud tone where the frame is
// voiced (hz > 0), with `level` (dB) per frame when given.
SpokenSentence Frames(const std::vector<float>& hz, const std::vector<float>& levelDb = {}) {
  SpokenSentence s;
  s.samples.resize(hz.size() * kHop);
  for (size_t i = 0; i < hz.size(); ++i) {
    s.pitch.push_back({i * kHop, hz[i]});
    // Without levels each frame has an amplitude of 0.5; -40 dB brings that down to 0.005.
    const float a = 0.5f * std::pow(10.0f, (levelDb.empty() ? 0.0f : levelDb[i]) / 20.0f);
    // The tone is 100 Hz in each frame whatever hz holds, so the pitches wanted below have to come
    // from the pitch track. Counting the phase from the start of the sentence keeps the wave
    // unbroken across frames.
    for (size_t k = 0; k < kHop; ++k)
      s.samples[i * kHop + k] = a * std::sin(2.0f * 3.14159265f * 100.0f * static_cast<float>(i * kHop + k) / kRate);
  }
  return s;
}

TEST(EdgePitch, TheMedianOfTheFirstAndLastHeardVoicing) {
  struct Case {
    const char* what;
    std::vector<float> hz, db;
    float start, end;
  };
  const std::vector<float> flat(20, 0.0f);
  // The stray 90 and 60 Hz frames and the faint 70 and 60 Hz runs must be passed over to reach the
  // voicing at 120 and 80 Hz. Two voiced frames in all are too few, and then both ends are 0.
  const Case cases[] = {
      // 35 ms is seven frames: 100..106 at the start, 113..119 at the end.
      {"a rise", {0, 0, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119},
       {}, 103, 116},
      {"one stray voiced frame on the boundary",
       {90, 0, 0, 120, 120, 120, 120, 120, 120, 120, 120, 80, 80, 80, 80, 80, 80, 80, 0, 0, 0, 60}, {}, 120, 80},
      {"faint voicing at the ends",
       {70, 70, 70, 70, 120, 120, 120, 120, 120, 120, 120, 120, 80, 80, 80, 80, 80, 80, 80, 60, 60, 60},
       {-40, -40, -40, -40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -35, -35, -35}, 120, 80},
      {"no voicing", std::vector<float>(22, 0.0f), {}, 0, 0},
      {"too short a run", {0, 0, 0, 120, 120, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    const SpokenSentence s = Frames(c.hz, c.db);
    const EdgePitch e = EdgePitchOf(s, 0, s.samples.size(), kRate);
    EXPECT_FLOAT_EQ(e.start, c.start) << c.what;
    EXPECT_FLOAT_EQ(e.end, c.end) << c.what;
  }
  // Only what lies within the cut counts.
  const SpokenSentence s = Frames({100, 100, 100, 100, 100, 100, 100, 100, 150, 150, 150, 150, 150, 150, 150, 150});
  // The cut starts at sample 640, so the eight frames at 100 Hz before it must not weigh on the
  // start.
  const EdgePitch e = EdgePitchOf(s, 8 * kHop, s.samples.size(), kRate);
  EXPECT_FLOAT_EQ(e.start, 150);
}

// Two hour words ending low and a little higher, two minute words starting
// high: every hour is followed by every minute, one hour also by "oclock".
struct Day {
  std::vector<std::vector<std::string>> utterances{
      {"a", "x"}, {"a", "y"}, {"b", "x"}, {"b", "y"}, {"a", "oclock"}, {"alone"}, {"first", "x"}};
  std::map<std::string, EdgePitch> edges{{"a", {120, 90}},       {"b", {125, 100}}, {"x", {130, 80}},
                                         {"y", {118, 75}},       {"oclock", {95, 85}}, {"alone", {110, 80}},
                                         {"first", {140, 105}}};
};

// The sum of squared steps at the joins, each join as often as the day has it.
float SquaredSteps(const Day& d, const std::map<std::string, EdgeBend>& bends, float* largest = nullptr) {
  float sum = 0;
  for (const auto& u : d.utterances)
    for (size_t i = 1; i < u.size(); ++i) {
      const float step = Step(d.edges.at(u[i - 1]).end, d.edges.at(u[i]).start);
      // Raising the later clip's start widens a rising step, raising the earlier clip's end
      // narrows it. From a (90 Hz) to x (130 Hz) is 6.37 semitones, so bends of +3 on a's end and
      // -3 on x's start leave 0.37.
      const float bent = step + (bends.empty() ? 0.0f : bends.at(u[i]).start - bends.at(u[i - 1]).end);
      // Measured before bending, so it does not depend on the bends; the caller has to start it at
      // 0.
      if (largest) *largest = std::max(*largest, std::fabs(step));
      sum += bent * bent;
    }
  return sum;
}

TEST(MatchJoins, TheStepsShrinkTheMoreTheLessStiffAndNoBendExceedsTheLargestStep) {
  const Day d;
  float largest = 0;
  const float before = SquaredSteps(d, {}, &largest);
  float last = 0;
  for (const float stiffness : {0.0f, 0.3f, 1.0f}) {
    const auto bends = MatchJoins(d.utterances, d.edges, stiffness);
    const float after = SquaredSteps(d, bends);
    // Bending every end to one common pitch would close all the joins, so with no stiffness next
    // to nothing may be left. The unbent sum is about 106, which makes the limits about 0.1 and
    // 53.
    EXPECT_LT(after, before * (stiffness == 0 ? 0.001f : 0.5f)) << "stiffness " << stiffness;
    // As last starts at 0, even the run without stiffness must leave a remainder above zero.
    EXPECT_GT(after, last) << "stiffness " << stiffness;
    last = after;
    for (const auto& [clip, b] : bends) {
      EXPECT_LE(std::fabs(b.start), largest) << clip;
      EXPECT_LE(std::fabs(b.end), largest) << clip;
    }
  }
}

TEST(MatchJoins, AClipWithOneJoinedEndMovesWholeAndOneInNoJoinStays) {
  Day d;
  d.edges["y"].start = 0;  // voiceless: y's joins are not counted
  const auto bends = MatchJoins(d.utterances, d.edges);
  EXPECT_NE(bends.at("first").end, 0.0f);
  EXPECT_EQ(bends.at("first").start, bends.at("first").end);  // nothing comes before "first"
  EXPECT_EQ(bends.at("x").end, bends.at("x").start);          // nor after "x"
  EXPECT_EQ(bends.at("alone").start, 0.0f);
  EXPECT_EQ(bends.at("alone").end, 0.0f);
  EXPECT_EQ(bends.at("y").start, 0.0f);
  EXPECT_EQ(bends.at("y").end, 0.0f);
  // The hour words meet x and oclock, which start above them: both are raised.
  EXPECT_GT(bends.at("a").end, 0.0f);
  EXPECT_GT(bends.at("b").end, 0.0f);
  // The clips before x end at 90, 100 and 105 Hz, all below its 130 Hz, so its start comes down.
  EXPECT_LT(bends.at("x").start, 0.0f);
}

TEST(MatchJoins, EndsThatAlreadyMeetAreLeftAlone) {
  const std::vector<std::vector<std::string>> day{{"a", "x"}, {"b", "x"}, {"b", "y"}};
  // Both ends of each join are at 90 Hz, so every step is 0 from the outset.
  const std::map<std::string, EdgePitch> edges{{"a", {120, 90}}, {"b", {110, 90}}, {"x", {90, 80}}, {"y", {90, 70}}};
  for (const auto& [clip, b] : MatchJoins(day, edges)) {
    EXPECT_NEAR(b.start, 0.0f, 1e-3) << clip;
    EXPECT_NEAR(b.end, 0.0f, 1e-3) << clip;
  }
}

TEST(BendAcross, FromTheFirstToTheLastVoicedFrameOfTheCut) {
  const std::vector<PitchFrame> pitch{{0, 100}, {80, 0}, {160, 110}, {240, 120}, {320, 0}, {400, 90}, {480, 95}};
  // The end of the cut is exclusive: the voiced frame at 400 stays out, and the bend runs from 160
  // to 240.
  const std::vector<BendPoint> b = BendAcross(pitch, 80, 400, {2.0f, -1.0f});
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].at, 160u);
  EXPECT_FLOAT_EQ(b[0].semitones, 2.0f);
  EXPECT_EQ(b[1].at, 240u);
  EXPECT_FLOAT_EQ(b[1].semitones, -1.0f);
  EXPECT_TRUE(BendAcross(pitch, 80, 400, {0.0f, 0.0f}).empty());
  EXPECT_TRUE(BendAcross(pitch, 300, 400, {1.0f, 1.0f}).empty());  // no voicing there
  // Only the frame at 400 lies inside, and a lone point gets the mean of both ends: (1 + 3) / 2 =
  // 2.
  const std::vector<BendPoint> one = BendAcross(pitch, 400, 480, {1.0f, 3.0f});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FLOAT_EQ(one[0].semitones, 2.0f);
}

TEST(BendAt, LinearBetweenPointsAndHeldOutside) {
  const std::vector<BendPoint> bend{{100, 2.0f}, {200, -2.0f}, {300, -2.0f}};
  // At 175, three quarters of the way from 2 to -2, the bend is 2 - 4 * 0.75 = -1.
  const std::pair<size_t, float> cases[] = {{0, 2.0f},    {100, 2.0f},   {150, 0.0f},  {175, -1.0f},
                                            {200, -2.0f}, {250, -2.0f}, {1000, -2.0f}};
  for (const auto& [at, want] : cases) EXPECT_FLOAT_EQ(BendAt(bend, at), want) << at;
  EXPECT_FLOAT_EQ(BendAt({}, 50), 0.0f);
}

}  // namespace
}  // namespace zuno::voice::test
