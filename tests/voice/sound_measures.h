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
  if (loudest < 0.0f) loudest = LoudestRmsOf(s, rate, 10.0f);
  const float threshold = loudest * std::pow(10.0f, -40.0f / 20.0f);
  const size_t n = s.size(), window = static_cast<size_t>(rate) / 200;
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

// The longest silent run in samples [from, to).
inline size_t LongestSilence(const std::vector<bool>& silent, size_t from, size_t to) {
  size_t best = 0, run = 0;
  for (size_t i = from; i < std::min(to, silent.size()); ++i) {
    run = silent[i] ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

}  // namespace zuno::voice::test
