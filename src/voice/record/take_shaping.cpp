/*
 * Measures the clips a folder already holds and makes a raw recording match them. MeasureFolder
 * gives a FolderSound, ShapeTake brings a take to its median loudness and adds its pause, and
 * AddKeptClip counts a kept take in so that the next target follows. Measuring and shaping must be
 * given the same ShapeSettings, or the pause would be reckoned with another trim than the one
 * applied.
 */
#include "voice/record/take_shaping.h"

#include <algorithm>
#include <cmath>

#include "audio/clip_probe.h"
#include "voice/rule_clips.h"
#include "voice/synthesizer.h"
#include "voice/voice_commands.h"
#include "voice/wav_file.h"

namespace zuno::voice {
namespace {

namespace fs = std::filesystem;

// Silence after a clip's last sound, by the trim's own threshold.
double TrailingMs(const std::vector<float>& samples, int rate, const ShapeSettings& s) {
  const float threshold = LoudestRmsOf(samples, rate, s.loudestMs) * FromDb(s.thresholdDb);
  size_t end = samples.size();
  while (end > 0 && std::fabs(samples[end - 1]) < threshold) --end;
  // In a 16000 Hz clip, 4800 quiet samples at the end give 300 ms.
  return 1000.0 * static_cast<double>(samples.size() - end) / rate;
}

long ClippedRuns(const std::vector<float>& take) {
  // Three samples in a row at full scale: a converter that ran out of range,
  // not a waveform's peak.
  constexpr float kFull = 0.999f;
  constexpr int kRun = 3;
  long runs = 0;
  int inRow = 0;
  for (float x : take) {
    inRow = std::fabs(x) >= kFull ? inRow + 1 : 0;
    // Equality counts a long run once: five full samples in a row take inRow to 5 but add one.
    if (inRow == kRun) ++runs;
  }
  return runs;
}

}  // namespace

std::vector<float> MonoOf(const ClipSamples& c) {
  const auto channels = static_cast<size_t>(std::max(1, c.format.channels));
  std::vector<float> mono(c.samples.size() / channels);
  for (size_t i = 0; i < mono.size(); ++i) {
    double sum = 0;
    for (size_t ch = 0; ch < channels; ++ch) sum += c.samples[i * channels + ch];
    // Dividing by 2^31 brings 32-bit samples into range: a stereo pair of 1073741824 and 0 gives
    // 0.25.
    mono[i] = static_cast<float>(sum / static_cast<double>(channels) / 2147483648.0);
  }
  return mono;
}

FolderSound MeasureFolder(const fs::path& folder, const std::string& type, const std::optional<WordTable>& words,
                          const ShapeSettings& s) {
  FolderSound f;
  std::vector<int> rates, channels;
  std::vector<float> levels;
  std::vector<double> pauses;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) {
    for (const std::string& clip : ClipSet(type)) {
      const std::string path = (folder / clip).string();
      if (!zuno::ProbeClip(path).Playable()) continue;
      ClipSamples c;
      std::string error;
      if (!ReadClip(path, c, error)) continue;
      const std::vector<float> mono = MonoOf(c);
      const std::vector<float> sound = TrimSilence(mono, c.format.rate, s);
      // A clip without sound has no loudness to match, so it counts in none of the lists.
      if (sound.empty()) continue;
      rates.push_back(c.format.rate);
      channels.push_back(c.format.channels);
      levels.push_back(ToDb(RmsOf(sound)));
      // The trim keeps its margin after the sound; what lies beyond is the pause.
      pauses.push_back(std::max(0.0, TrailingMs(mono, c.format.rate, s) - s.marginMs));
    }
  }
  f.clips = static_cast<int>(levels.size());
  f.levelsDb = levels;
  if (f.clips > 0) {
    // check's rule, so that a new clip is never one check calls odd
    f.rate = Majority(rates);
    f.channels = Majority(channels);
    f.rmsDb = Median(levels);
    f.pauseMs = static_cast<int>(std::lround(Median(pauses)));
  } else if (words) {
    f.pauseMs = PauseMsOf(*words);
  }
  return f;
}

void AddKeptClip(FolderSound& f, float rmsDb) {
  ++f.clips;
  // Rate, channels and pause stay as measured.
  f.levelsDb.push_back(rmsDb);
  f.rmsDb = Median(f.levelsDb);
}

ShapedTake ShapeTake(const std::vector<float>& take, int rate, const FolderSound& folder, const ShapeSettings& s) {
  ShapedTake t;
  t.inputPeakDb = ToDb(PeakOf(take));
  t.clippedRuns = ClippedRuns(take);
  // The verdict starts as kSilent, so this return and the next mean a silent take. Both come
  // before the clipping test: a short loud click is silent, not clipped.
  if (ToDb(LoudestRmsOf(take, rate, s.loudestMs)) < kSilentBelowDb) return t;
  std::vector<float> sound = TrimSilence(take, rate, s);
  if (static_cast<double>(sound.size()) < kShortestSoundMs * rate / 1000.0) return t;
  if (t.clippedRuns > 0) {
    t.verdict = TakeVerdict::kClipped;
    return t;
  }
  ShapeSettings level = s;
  if (folder.rmsDb) level.targetRmsDb = *folder.rmsDb;
  std::vector<std::vector<float>> one{std::move(sound)};
  NormaliseTogether(one, level);
  t.sound = std::move(one[0]);
  // Measured before the pause is added, whose silence would lower it; AddKeptClip needs the
  // loudness of the sound alone.
  t.rmsDb = ToDb(RmsOf(t.sound));
  AppendPause(t.sound, rate, folder.pauseMs);
  t.seconds = static_cast<double>(t.sound.size()) / rate;
  t.verdict = TakeVerdict::kUsable;
  return t;
}

}  // namespace zuno::voice
