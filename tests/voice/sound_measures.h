#pragma once
// Measures of spoken sound for the zuno-voice tests: where it is silent, as
// the trimmer counts silence (5 ms windows, 40 dB below the loudest 10 ms).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "voice/clip_shaping.h"

namespace zuno::voice::test {

inline std::vector<float> ToFloat(const std::vector<short>& pcm) {
  std::vector<float> s(pcm.size());
  for (size_t i = 0; i < pcm.size(); ++i) s[i] = static_cast<float>(pcm[i]) / 32768.0f;
  return s;
}

// True where the 5 ms centred on a sample lie 40 dB below the loudest 10 ms
// of `reference` (the sound itself when not given).
inline std::vector<bool> SilenceMask(const std::vector<float>& s, int rate, float loudest = -1.0f) {
  const ShapeSettings trim;
  if (loudest < 0.0f) loudest = LoudestRmsOf(s, rate, trim.loudestMs);
  const float threshold = loudest * FromDb(trim.thresholdDb);
  const size_t n = s.size(), window = static_cast<size_t>(trim.onsetMs * static_cast<float>(rate) / 1000.0f);
  std::vector<double> sums(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) sums[i + 1] = sums[i] + static_cast<double>(s[i]) * s[i];
  std::vector<bool> silent(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t lo = i > window / 2 ? i - window / 2 : 0, hi = std::min(n, lo + window);
    silent[i] = std::sqrt((sums[hi] - sums[lo]) / static_cast<double>(hi - lo)) < threshold;
  }
  return silent;
}

inline double Ms(size_t samples, int rate) { return 1000.0 * static_cast<double>(samples) / rate; }

// First to last sound, in samples; {0, 0} for silence.
inline std::pair<size_t, size_t> SoundSpan(const std::vector<bool>& silent) {
  const auto first = std::find(silent.begin(), silent.end(), false);
  if (first == silent.end()) return {0, 0};
  const auto last = std::find(silent.rbegin(), silent.rend(), false).base();
  return {static_cast<size_t>(first - silent.begin()), static_cast<size_t>(last - silent.begin())};
}

// Pitch as a listener hears it, from the sound alone: 20 ms from `start`
// compared with itself one period later (normalised autocorrelation), for
// periods of fmin..fmax Hz; the shortest period that matches nearly as
// well as the best, so that two periods are not taken for one.
struct SoundFrame {
  double rms = 0, likeness = 0, hz = 0;
};
inline SoundFrame PitchFrameAt(const std::vector<float>& x, size_t start, int rate, double fmin, double fmax) {
  const size_t w = static_cast<size_t>(rate) / 50;
  const size_t lagMin = std::max<size_t>(2, static_cast<size_t>(rate / fmax));
  const size_t lagMax = static_cast<size_t>(rate / fmin) + 1;
  SoundFrame f;
  if (start + w + lagMax + 1 >= x.size()) return f;
  double e0 = 0;
  for (size_t i = 0; i < w; ++i) e0 += static_cast<double>(x[start + i]) * x[start + i];
  f.rms = std::sqrt(e0 / static_cast<double>(w));
  std::vector<double> r(lagMax + 2, 0.0);
  double e = 0;  // energy of the w samples from start + lag, kept running
  for (size_t i = 0; i < w; ++i) e += static_cast<double>(x[start + lagMin - 1 + i]) * x[start + lagMin - 1 + i];
  for (size_t lag = lagMin - 1; lag <= lagMax + 1; ++lag) {
    if (lag > lagMin - 1) {
      const double out = x[start + lag - 1], in = x[start + lag + w - 1];
      e += in * in - out * out;
    }
    double c = 0;
    for (size_t i = 0; i < w; ++i) c += static_cast<double>(x[start + i]) * x[start + lag + i];
    r[lag] = e0 > 0 && e > 1e-12 ? c / std::sqrt(e0 * e) : 0.0;
  }
  double best = 0;
  for (size_t lag = lagMin; lag <= lagMax; ++lag)
    if (r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) best = std::max(best, r[lag]);
  for (size_t lag = lagMin; lag <= lagMax && best > 0; ++lag)
    if (r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1] && r[lag] >= 0.9 * best) {
      const double a = r[lag - 1], b = r[lag], c = r[lag + 1], d = a - 2 * b + c;
      f.likeness = b;
      f.hz = rate / (static_cast<double>(lag) + (d != 0 ? 0.5 * (a - c) / d : 0.0));
      break;
    }
  return f;
}

// Such a frame every `hopMs`.
inline std::vector<SoundFrame> PitchFrames(const std::vector<float>& x, int rate, double fmin, double fmax,
                                           double hopMs = 5) {
  std::vector<SoundFrame> frames;
  const size_t hop = static_cast<size_t>(hopMs * rate / 1000);
  for (size_t start = 0; start + static_cast<size_t>(rate) / 50 + static_cast<size_t>(rate / fmin) + 2 < x.size();
       start += hop)
    frames.push_back(PitchFrameAt(x, start, rate, fmin, fmax));
  return frames;
}

// The pitch (Hz) of the first 35 ms of voicing, in 5 ms frames: voicing
// starts with three frames in a row alike (>= 0.7) within 30 dB of the
// loudest 20 ms, their pitches within a semitone. 0 when there is none.
inline double OnsetPitch(const std::vector<float>& x, int rate, double fmin, double fmax) {
  const size_t hop = static_cast<size_t>(rate) / 200;
  const double floor = LoudestRmsOf(x, rate, 20.0f) * std::pow(10.0, -30.0 / 20.0);
  std::vector<SoundFrame> f;  // worked out as far as needed
  auto frame = [&](size_t i) -> const SoundFrame& {
    while (f.size() <= i) f.push_back(PitchFrameAt(x, f.size() * hop, rate, fmin, fmax));
    return f[i];
  };
  auto voiced = [&](size_t i) { return frame(i).likeness >= 0.7 && frame(i).rms >= floor; };
  for (size_t i = 0; (i + 3) * hop < x.size(); ++i) {
    if (!voiced(i) || !voiced(i + 1) || !voiced(i + 2)) continue;
    const double lo = std::min({f[i].hz, f[i + 1].hz, f[i + 2].hz}), hi = std::max({f[i].hz, f[i + 1].hz, f[i + 2].hz});
    if (12 * std::log2(hi / lo) > 1.0) continue;
    std::vector<double> got;
    for (size_t j = i; j < i + 7 && (j + 1) * hop < x.size(); ++j)  // 35 ms
      if (voiced(j)) got.push_back(f[j].hz);
    std::sort(got.begin(), got.end());
    return got[got.size() / 2];
  }
  return 0;
}

}  // namespace zuno::voice::test
