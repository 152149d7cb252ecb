#pragma once
// Sample-rate conversion for imported recordings, so that a folder keeps
// one rate (check flags a clip whose rate differs from the others).

#include <vector>

namespace zuno::voice {

// Mono samples at `from` Hz as they would have been recorded at `to` Hz:
// band-limited to the lower of the two rates' Nyquist frequencies.
std::vector<float> Resample(const std::vector<float>& in, int from, int to);

}  // namespace zuno::voice
