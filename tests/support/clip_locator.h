#pragma once
// Finds clips in a recording of the sink's monitor. Each clip is located to
// the sample by normalised cross-correlation near the point where sound
// resumes, then compared with the recording over its whole length and over
// its last few milliseconds, which tells whether it was heard complete.

#include <cstdint>
#include <vector>

namespace zuno::testkit {

struct ClipMatch {
  std::int64_t start = -1;  // first sample of the clip in the recording
  std::int64_t end = -1;    // one past its last sample
  double whole = 0;         // 1.0 = identical up to gain over the whole clip
  double tail = 0;          // the same over the last 20 ms of its sound
  bool found() const { return start >= 0; }
  bool complete(double at_least = 0.99) const {
    return found() && whole >= at_least && tail >= at_least;
  }
};

// Looks for a mono clip starting where the recording is first non-silent at
// or after `from`.
ClipMatch FindClip(const std::vector<float>& rec, const std::vector<float>& clip, int rate,
                   std::int64_t from);

// Looks for a mono clip starting anywhere in [lo, hi]: for a clip that
// follows other sound with no silence before it.
ClipMatch SearchClip(const std::vector<float>& rec, const std::vector<float>& clip, int rate,
                     std::int64_t lo, std::int64_t hi);

// Finds the clips one after the other, each after the previous one's end.
std::vector<ClipMatch> FindSequence(const std::vector<float>& rec,
                                    const std::vector<const std::vector<float>*>& clips,
                                    int rate, std::int64_t from = 0);

// Milliseconds of silence between a clip's end and the next one's start.
double GapMs(const ClipMatch& before, const ClipMatch& after, int rate);

}  // namespace zuno::testkit
