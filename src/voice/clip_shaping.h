#pragma once
// Making synthesised words join as clips: no silence around them and one
// loudness for the whole folder.

#include <vector>

namespace zuno::voice {

struct ShapeSettings {
  float thresholdDb = -40.0f;  // below the clip's peak counts as silence
  float marginMs = 10.0f;      // kept around the sound, so soft onsets survive
  float fadeMs = 5.0f;         // ramps inside the margin: no click at a cut
  float targetRmsDb = -20.0f;  // dBFS, the same for every clip
  float ceilingDb = -1.0f;     // dBFS, no peak above it
  float maxBelowTargetDb = 6.0f;  // how far one peaky clip may pull the whole folder down
};

// Cuts the silence at both ends, keeping settings.marginMs of it. All
// silence (or nothing) gives an empty clip.
std::vector<float> TrimSilence(const std::vector<float>& samples, int rate, const ShapeSettings& s = {});

// Scales every clip to one RMS: the target, or lower as far as the peakiest
// clip needs to stay under the ceiling (within maxBelowTargetDb; a clip
// peakier still is held at the ceiling and ends up quieter). Returns that
// RMS in dBFS.
float NormaliseTogether(std::vector<std::vector<float>>& clips, const ShapeSettings& s = {});

float PeakOf(const std::vector<float>& samples);
float RmsOf(const std::vector<float>& samples);

}  // namespace zuno::voice
