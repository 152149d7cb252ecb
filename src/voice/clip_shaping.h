#pragma once
// Making synthesised words join as clips: no silence around them and one
// loudness for the whole folder.

#include <algorithm>
#include <vector>

namespace zuno::voice {

struct ShapeSettings {
  float thresholdDb = -40.0f;  // below the clip's loudest stretch counts as silence
  float loudestMs = 10.0f;     // that stretch: a lone click sets no level
  float onsetMs = 5.0f;        // sound begins and ends where a window this long reaches the threshold
  float marginMs = 10.0f;      // kept around the sound, so soft onsets survive
  float fadeMs = 5.0f;         // ramps inside the margin: no click at a cut
  float targetRmsDb = -20.0f;  // dBFS, the same for every clip
  float ceilingDb = -1.0f;     // dBFS, no peak above it
  float maxBelowTargetDb = 6.0f;  // how far one peaky clip may pull the whole folder down
};

// Cuts the silence at both ends, keeping settings.marginMs of it. Silence is
// what lies thresholdDb below the RMS of the clip's loudest loudestMs. All
// silence (or nothing) gives an empty clip.
std::vector<float> TrimSilence(const std::vector<float>& samples, int rate, const ShapeSettings& s = {});

// Scales every clip to one RMS: the target, or lower as far as the peakiest
// clip needs to stay under the ceiling (within maxBelowTargetDb; a clip
// peakier still is held at the ceiling and ends up quieter). Returns that
// RMS in dBFS.
float NormaliseTogether(std::vector<std::vector<float>>& clips, const ShapeSettings& s = {});

// The RMS of the loudest `ms` of the clip (all of it when shorter).
float LoudestRmsOf(const std::vector<float>& samples, int rate, float ms);
// Silence after the word, so clips played one after another sound as
// words with a pause between them.
void AppendPause(std::vector<float>& samples, int rate, int ms);

float PeakOf(const std::vector<float>& samples);
float RmsOf(const std::vector<float>& samples);
float FromDb(float db);
float ToDb(float amplitude);  // -200 for silence

// The middle value, or the mean of the two middle ones; 0 for none.
template <class T>
T Median(std::vector<T> v) {
  if (v.empty()) return T{};
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace zuno::voice
