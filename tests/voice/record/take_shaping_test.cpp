/*
 * Checks how a recorded take is judged, trimmed and levelled, how the sound of an existing clip
 * folder is measured, and how samples are converted between rates. The inputs are synthetic, with
 * known length and level, so the expected numbers can be worked out by hand. MeasureFolder returns
 * the FolderSound that ShapeTake takes as its target; the tests here fill that struct themselves,
 * so a fault in measuring cannot hide one in shaping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scripted_io.h"
#include "temp_dir.h"
#include "voice/record/resample.h"
#include "voice/record/take_shaping.h"
#include "voice/synthesizer.h"
#include "voice/wav_file.h"

namespace zuno::voice::test {
namespace {

namespace fs = std::filesystem;
using zuno::test::TempDir;

constexpr int kRate = 22050;

TEST(ShapeTake, NothingButNoiseOrAClickIsSilent) {
  std::vector<float> hiss(kRate);
  // The step modulo 13 gives a fixed pattern instead of random noise, so each run sees the same
  // samples. The largest is 0.001 * 12 / 13, just under -60 dBFS.
  for (size_t i = 0; i < hiss.size(); ++i) hiss[i] = 0.001f * static_cast<float>((i * 7919) % 13) / 13.0f;  // -60 dBFS
  EXPECT_EQ(ShapeTake(hiss, kRate, {}).verdict, TakeVerdict::kSilent);
  EXPECT_EQ(ShapeTake(std::vector<float>(kRate, 0.0f), kRate, {}).verdict, TakeVerdict::kSilent);
  std::vector<float> click(kRate, 0.0f);
  // 220 samples at half of full scale: loud enough to count as sound, so it is the shortness that
  // must make it silent.
  for (size_t i = 0; i < static_cast<size_t>(kRate / 100); ++i) click[kRate / 2 + i] = 0.5f;  // 10 ms
  EXPECT_EQ(ShapeTake(click, kRate, {}).verdict, TakeVerdict::kSilent);
  EXPECT_TRUE(ShapeTake(click, kRate, {}).sound.empty());
}

TEST(ShapeTake, ATakeHeldAtFullScaleIsClipped) {
  std::vector<float> take = SpokenTone(kRate, 300, -3);
  // A sine at -3 dBFS RMS peaks near 1.0. Doubled and clamped, it sits flat at full scale for
  // about two thirds of each cycle, which gives many separate runs.
  for (float& x : take) x = std::clamp(x * 2, -1.0f, 1.0f);
  const ShapedTake t = ShapeTake(take, kRate, {});
  EXPECT_EQ(t.verdict, TakeVerdict::kClipped);
  EXPECT_GT(t.clippedRuns, 100);
  EXPECT_TRUE(t.sound.empty());
  // Loud, but within range: usable.
  EXPECT_EQ(ShapeTake(SpokenTone(kRate, 300, -4), kRate, {}).verdict, TakeVerdict::kUsable);
}

TEST(ShapeTake, TrimmedToTheWordAndLevelledToTheFolder) {
  FolderSound folder;
  folder.clips = 3;
  folder.rmsDb = -17.0f;
  folder.pauseMs = 40;
  // From -33 to -17 dBFS takes 16 dB of gain. The input peak is still expected at -30, 3 dB above
  // the tone's RMS, because it describes the take before that gain.
  const ShapedTake t = ShapeTake(SpokenTone(kRate, 400, -33), kRate, folder);
  ASSERT_EQ(t.verdict, TakeVerdict::kUsable);
  EXPECT_NEAR(t.rmsDb, -17.0f, 0.01f);
  EXPECT_NEAR(t.inputPeakDb, -30.0f, 0.05f);
  // The word, make's margins around it, the folder's pause after it.
  EXPECT_NEAR(t.seconds, 0.400 + 0.020 + 0.040, 0.002);
  const auto pause = static_cast<size_t>(kRate * 40 / 1000);
  // The pause must be exact zeros, not quiet room sound: 22050 * 40 / 1000 = 882 samples.
  for (size_t i = t.sound.size() - pause; i < t.sound.size(); ++i) ASSERT_EQ(t.sound[i], 0.0f) << i;
  // No folder level: make's own target.
  EXPECT_NEAR(ShapeTake(SpokenTone(kRate, 400, -33), kRate, {}).rmsDb, -20.0f, 0.01f);
}

TEST(ShapeTake, APeakyTakeStaysUnderTheCeiling) {
  // A tone at -20 dBFS RMS with one spike near full scale.
  std::vector<float> take = SpokenTone(kRate, 400, -20);
  // Going from -20 to -12 dBFS needs 8 dB, a factor of about 2.5, which would lift this sample to
  // about 2.46. The -1 dBFS ceiling is about 0.89, so the gain has to give way and the level ends
  // below the folder's.
  take[take.size() / 2] = 0.98f;
  FolderSound folder;
  folder.rmsDb = -12.0f;
  const ShapedTake t = ShapeTake(take, kRate, folder);
  ASSERT_EQ(t.verdict, TakeVerdict::kUsable);
  EXPECT_LE(ToDb(PeakOf(t.sound)), -1.0f + 0.01f);
  EXPECT_LT(t.rmsDb, -12.0f);
}

void WriteTone(const fs::path& file, float db, int trailingMs, int rate = kRate) {
  std::vector<float> s = SpokenTone(rate, 200, db, 0, 1000);
  s.resize(s.size() + static_cast<size_t>(rate * trailingMs / 1000), 0.0f);
  std::string error;
  // A failed ASSERT leaves only this helper, which must return void for it; the calling test goes
  // on.
  ASSERT_TRUE(WriteMono16(file.string(), s, rate, error)) << error;
}

TEST(MeasureFolder, TheMedianLevelAndPauseOfTheClipsThere) {
  TempDir dir;
  // The median is told apart from the mean here: levels -30, -23, -20 have the median -23 but the
  // mean -24.3, and silences 60, 60, 80 ms have the median 60, which less the 10 ms margin gives
  // 50.
  WriteTone(dir.Path() / "08h.wav", -20, 60);
  WriteTone(dir.Path() / "30.wav", -23, 60);
  WriteTone(dir.Path() / "05m.wav", -30, 80);
  WriteTone(dir.Path() / "extra.wav", -5, 60);  // no clip of the type
  dir.Write("10.wav", "not a clip");  // the clock skips it, and so does the measure
  const FolderSound f = MeasureFolder(dir.Path(), "Ja", std::nullopt);
  EXPECT_EQ(f.clips, 3);
  EXPECT_EQ(f.rate, kRate);
  EXPECT_EQ(f.channels, 1);
  ASSERT_TRUE(f.rmsDb);
  // The -23 dBFS clip's, its margins counted as make's levelling counts them.
  EXPECT_NEAR(*f.rmsDb, -23.0f, 0.5f);
  EXPECT_NEAR(f.pauseMs, 50, 2) << "what follows make's 10 ms margin";
}

TEST(MeasureFolder, AnEmptyFolderTakesTheTablesPause) {
  TempDir dir;
  WordTable flite;
  flite.engine = "flite";
  // A folder that does not exist counts as one without clips, and with no table either the pause
  // is 0.
  const FolderSound none = MeasureFolder(dir.Path() / "none", "Ja", std::nullopt);
  EXPECT_EQ(none.clips, 0);
  EXPECT_FALSE(none.rmsDb);
  EXPECT_EQ(none.pauseMs, 0);
  EXPECT_EQ(MeasureFolder(dir.Path(), "Ja", flite).pauseMs, DefaultPauseMs("flite"));
  // A pause set in the table goes before the engine's default.
  flite.pause = 120;
  EXPECT_EQ(MeasureFolder(dir.Path(), "Ja", flite).pauseMs, 120);
}

// Returns the largest deviation from an ideal sine over the middle half of the samples. The sine
// starts at phase zero with sample 0, so a shift in time shows up as well as a wrong level.
double ToneError(const std::vector<float>& s, int rate, double hz, double amplitude) {
  // Compared away from the ends, where the filter has no input to see.
  double worst = 0;
  for (size_t i = s.size() / 4; i < s.size() * 3 / 4; ++i)
    worst = std::max(worst, std::fabs(s[i] - amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
  return worst;
}

TEST(Resample, KeepsWhatTheNewRateCanHoldAndDropsTheRest) {
  std::vector<float> low(44100), high(44100);
  for (size_t i = 0; i < low.size(); ++i) {
    low[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 44100));
    high[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 15000 * static_cast<double>(i) / 44100));
  }
  const std::vector<float> down = Resample(low, 44100, 22050);
  EXPECT_EQ(down.size(), 22050u);
  EXPECT_LT(ToneError(down, 22050, 1000, 0.5), 1e-3);
  const std::vector<float> up = Resample(low, 44100, 48000);
  EXPECT_EQ(up.size(), 48000u);
  EXPECT_LT(ToneError(up, 48000, 1000, 0.5), 1e-3);
  // 15 kHz is above 22050 Hz's Nyquist frequency: gone, not folded back.
  const std::vector<float> folded = Resample(high, 44100, 22050);
  // Folded back, the tone would appear at 22050 - 15000 = 7050 Hz. Its RMS going in is about -9
  // dBFS, so at least 61 dB must be gone; 1000 samples are left out at each end, where the tone
  // starts and stops abruptly.
  EXPECT_LT(ToDb(RmsOf({folded.begin() + 1000, folded.end() - 1000})), -70.0f);
  // With equal rates the samples come back bit for bit, not filtered.
  EXPECT_EQ(Resample(low, 44100, 44100), low);
}

}  // namespace
}  // namespace zuno::voice::test
