/*
 * Measures levels of float samples, cuts the silence from the ends of a clip and brings a set of
 * clips to one RMS. TrimSilence takes its threshold from LoudestRmsOf, so the cut follows each
 * clip's own loudness. NormaliseTogether needs all clips at once, because it settles one level
 * from every peak before it scales anything. Nothing is kept between calls.
 */
#include "voice/clip_shaping.h"

#include <algorithm>
#include <cmath>

namespace zuno::voice {

float FromDb(float db) { return std::pow(10.0f, db / 20.0f); }

float ToDb(float amplitude) { return amplitude > 0 ? 20.0f * std::log10(amplitude) : -200.0f; }

float PeakOf(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float x : samples) peak = std::max(peak, std::fabs(x));
  return peak;
}

float RmsOf(const std::vector<float>& samples) {
  if (samples.empty()) return 0.0f;
  double sum = 0.0;
  for (float x : samples) sum += static_cast<double>(x) * x;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

float LoudestRmsOf(const std::vector<float>& samples, int rate, float ms) {
  // At least one sample, so the division below cannot be by zero: 10 ms at 16000 Hz gives 160.
  const size_t window = std::max<size_t>(1, static_cast<size_t>(std::lround(ms * static_cast<float>(rate) / 1000.0f)));
  if (samples.size() <= window) return RmsOf(samples);
  double sum = 0.0, best = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    sum += static_cast<double>(samples[i]) * samples[i];
    // The sum slides: the new sample's energy comes in and the one that left the window goes out,
    // so the cost does not grow with the window.
    if (i >= window) sum -= static_cast<double>(samples[i - window]) * samples[i - window];
    if (i + 1 >= window) best = std::max(best, sum);
  }
  return static_cast<float>(std::sqrt(std::max(0.0, best) / static_cast<double>(window)));
}

void AppendPause(std::vector<float>& samples, int rate, int ms) {
  samples.resize(samples.size() + static_cast<size_t>(std::lround(ms * rate / 1000.0)), 0.0f);
}

std::vector<float> TrimSilence(const std::vector<float>& samples, int rate, const ShapeSettings& s) {
  const float loudest = LoudestRmsOf(samples, rate, s.loudestMs);
  // With a threshold of 0 every sample would pass as loud, so silence has to leave here.
  if (loudest <= 0.0f) return {};
  // Relative to the word's own loudness, so a quiet voice is not cut into
  // its words, and one click does not make the word's soft ends silence.
  const float threshold = loudest * FromDb(s.thresholdDb);
  // Sound starts in the first short window whose RMS reaches the threshold,
  // at its first sample that does, and ends likewise: a lone spike in the
  // engine's noise floor, diluted by the window, does not count as sound.
  const size_t n = samples.size();
  // Capped at the clip's length, so a clip shorter than onsetMs is judged as one window.
  const size_t window =
      std::min(n, std::max<size_t>(1, static_cast<size_t>(std::lround(s.onsetMs * static_cast<float>(rate) / 1000.0f))));
  std::vector<double> sums(n + 1, 0.0);  // sums[i]: energy of samples [0, i)
  for (size_t i = 0; i < n; ++i) sums[i + 1] = sums[i] + static_cast<double>(samples[i]) * samples[i];
  // RMS against threshold, squared and multiplied out, so that each window is tested without a
  // root or a division.
  const double windowEnergy = static_cast<double>(threshold) * threshold * static_cast<double>(window);
  auto loudWindow = [&](size_t i) { return sums[i + window] - sums[i] >= windowEnergy; };
  auto loud = [threshold](float x) { return std::fabs(x) >= threshold; };
  size_t w = 0;
  while (w + window <= n && !loudWindow(w)) ++w;
  // From here on w is a loud window, which is what lets the backward search below stop at w at the
  // latest.
  if (w + window > n) return {};
  const auto first = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(w), samples.end(), loud);
  size_t v = n - window;
  while (v > w && !loudWindow(v)) --v;
  // Skips the samples behind the window at v; base() then gives the position just past the last
  // loud sample, as an end iterator should.
  const auto last =
      std::find_if(samples.rbegin() + static_cast<std::ptrdiff_t>(n - v - window), samples.rend(), loud).base();

  const auto margin = static_cast<std::ptrdiff_t>(std::lround(s.marginMs * rate / 1000.0f));
  const auto begin = samples.begin() + std::max<std::ptrdiff_t>(0, (first - samples.begin()) - margin);
  const auto end = last + std::min<std::ptrdiff_t>(samples.end() - last, margin);
  std::vector<float> out(begin, end);

  // At most half the clip, so the two ramps never overlap. A fade of 4 scales by 0, 0.25, 0.5 and
  // 0.75 from either end inwards.
  const size_t fade = std::min(out.size() / 2, static_cast<size_t>(std::lround(s.fadeMs * rate / 1000.0f)));
  for (size_t i = 0; i < fade; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(fade);
    out[i] *= g;
    out[out.size() - 1 - i] *= g;
  }
  return out;
}

float NormaliseTogether(std::vector<std::vector<float>>& clips, const ShapeSettings& s) {
  const float ceiling = FromDb(s.ceilingDb);
  float level = FromDb(s.targetRmsDb);
  // The RMS a clip would have with its peak at the ceiling. With RMS 0.05, peak 0.8 and a ceiling
  // of 0.891 that is 0.0557, which pulls the level below a target of 0.1.
  for (const auto& c : clips)
    if (const float peak = PeakOf(c); peak > 0.0f) level = std::min(level, ceiling * RmsOf(c) / peak);
  level = std::max(level, FromDb(s.targetRmsDb - s.maxBelowTargetDb));
  for (auto& c : clips) {
    const float rms = RmsOf(c);
    if (rms <= 0.0f) continue;
    // The second limit matters only for a clip peakier than the lowest level allows for: it gets
    // less gain and stays quieter than the rest.
    const float gain = std::min(level / rms, ceiling / PeakOf(c));
    for (float& x : c) x *= gain;
  }
  return 20.0f * std::log10(level);
}

}  // namespace zuno::voice
