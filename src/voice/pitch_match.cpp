/*
 * Measures the pitch at both ends of a clip, works out how far to bend each end so that neighbours
 * in an utterance meet, and places such a bend on a sentence's pitch frames. EdgePitchOf gives
 * what MatchJoins takes as `edges`, and MatchJoins gives the bends that BendAcross turns into
 * points. Pitch is measured in Hz but matched in semitones, where equal steps are equal ratios. A
 * pitch of 0 stands for no voicing throughout.
 */
#include "voice/pitch_match.h"

#include <algorithm>
#include <cmath>

#include "voice/clip_shaping.h"

namespace zuno::voice {
namespace {

// 100 Hz is 0 and 200 Hz is 12. The reference cancels out, as only differences are used; hz must
// be above 0.
float Semitones(float hz) { return 12.0f * std::log2(hz / 100.0f); }

// One end of one clip: its pitch in semitones, its bend, and the ends it
// meets with how often it meets each.
struct End {
  float pitch = 0;
  float bend = 0;
  // Keyed by the other end's index in `ends`.
  std::map<int, int> meets;
};

}  // namespace

EdgePitch EdgePitchOf(const SpokenSentence& sentence, size_t from, size_t to, int rate, const EdgeSettings& e) {
  const std::vector<float>& x = sentence.samples;
  to = std::min(to, x.size());
  // Half the window, hence 2000: 20 ms at 16000 Hz reaches 160 samples to each side.
  const auto half = static_cast<size_t>(std::lround(e.windowMs * static_cast<float>(rate) / 2000.0f));
  auto rms = [&](size_t at) {
    // Kept within [from, to), so a neighbouring word does not lend its loudness to a frame at the
    // edge. The test against `half` keeps the unsigned subtraction from wrapping.
    const size_t lo = std::max(from, at > half ? at - half : 0), hi = std::min(to, at + half);
    double sum = 0;
    for (size_t i = lo; i < hi; ++i) sum += static_cast<double>(x[i]) * x[i];
    return hi > lo ? std::sqrt(sum / static_cast<double>(hi - lo)) : 0.0;
  };
  std::vector<std::pair<const PitchFrame*, double>> inside;
  double loudest = 0;
  for (const PitchFrame& f : sentence.pitch)
    if (f.at >= from && f.at < to) {
      inside.emplace_back(&f, rms(f.at));
      loudest = std::max(loudest, inside.back().second);
    }
  // Voicing too quiet to carry its pitch to a listener (a fading end, a
  // voiced closure) does not count, nor a frame or two on a boundary.
  const double floor = loudest * std::pow(10.0, e.belowLoudestDb / 20.0);
  std::vector<bool> heard;
  for (const auto& [f, level] : inside) heard.push_back(f->hz > 0 && level >= floor);
  // Three heard frames in a row make a run. For heard = 0 1 1 0 1 1 1 1 0 the runs start at 4 and
  // 5, so first is 4 and last is 7, and the pair at 1 and 2 is left out.
  auto run = [&](size_t i) { return i + 2 < heard.size() && heard[i] && heard[i + 1] && heard[i + 2]; };
  size_t first = heard.size(), last = 0;
  for (size_t i = 0; i < heard.size(); ++i)
    if (run(i)) {
      first = std::min(first, i);
      last = i + 2;
    }
  if (first == heard.size()) return {};
  const auto span = static_cast<size_t>(std::lround(e.spanMs * static_cast<float>(rate) / 1000.0f));
  std::vector<float> start, end;
  for (size_t i = first; i <= last; ++i) {
    if (!heard[i]) continue;
    const PitchFrame& f = *inside[i].first;
    // Both spans are measured from the outermost heard frames, not from the clip's edges. When all
    // the voicing is shorter than the span, each frame lands in both lists and the two ends get
    // the same pitch.
    if (f.at < inside[first].first->at + span) start.push_back(f.hz);
    if (f.at + span > inside[last].first->at) end.push_back(f.hz);
  }
  return {Median(start), Median(end)};
}

std::map<std::string, EdgeBend> MatchJoins(const std::vector<std::vector<std::string>>& day,
                                           const std::map<std::string, EdgePitch>& edges, float stiffness) {
  // Ends numbered 2k (start) and 2k + 1 (end) for the k-th clip of `edges`.
  std::map<std::string, int> index;
  std::vector<End> ends;
  for (const auto& [clip, e] : edges) {
    index[clip] = static_cast<int>(ends.size());
    // The 0 for an unvoiced end is only a filler: such an end gets no entry in `meets`, so no sum
    // reads it.
    ends.push_back({e.start > 0 ? Semitones(e.start) : 0.0f, 0.0f, {}});
    ends.push_back({e.end > 0 ? Semitones(e.end) : 0.0f, 0.0f, {}});
  }
  for (const auto& utterance : day)
    for (size_t i = 1; i < utterance.size(); ++i) {
      const auto a = index.find(utterance[i - 1]), b = index.find(utterance[i]);
      if (a == index.end() || b == index.end()) continue;
      const EdgePitch& pa = edges.at(a->first);
      const EdgePitch& pb = edges.at(b->first);
      if (pa.end <= 0 || pb.start <= 0) continue;
      // Each join is entered on both sides, the end of the first clip and the start of the second,
      // so that either can be moved towards the other.
      ++ends[static_cast<size_t>(a->second + 1)].meets[b->second];
      ++ends[static_cast<size_t>(b->second)].meets[a->second + 1];
    }
  // Each end in turn moved to its least-squares place given the others
  // (Gauss-Seidel): the sum is convex, so this settles on its minimum.
  for (int sweep = 0; sweep < 1000; ++sweep) {
    float moved = 0;
    for (End& e : ends) {
      if (e.meets.empty()) continue;
      float sum = 0;
      int count = 0;
      for (const auto& [other, n] : e.meets) {
        const End& o = ends[static_cast<size_t>(other)];
        sum += static_cast<float>(n) * (o.pitch + o.bend - e.pitch);
        count += n;
      }
      // Where the derivative of the squared steps plus the stiffness cost is zero. Two ends 2
      // semitones apart that meet only each other, at stiffness 0.3, settle at about 0.87 each
      // towards the other, leaving a step of 0.26.
      const float bend = sum / (static_cast<float>(count) * (1.0f + stiffness));
      moved = std::max(moved, std::fabs(bend - e.bend));
      // Stored at once, so the ends later in this sweep already reckon with it.
      e.bend = bend;
    }
    if (moved < 1e-4f) break;
  }
  std::map<std::string, EdgeBend> bends;
  for (const auto& [clip, k] : index) {
    const End& s = ends[static_cast<size_t>(k)];
    const End& e = ends[static_cast<size_t>(k + 1)];
    const bool hasStart = !s.meets.empty(), hasEnd = !e.meets.empty();
    EdgeBend b;
    // An end without joins borrows the other end's bend; with no joins at either end both stay 0.
    b.start = hasStart ? s.bend : hasEnd ? e.bend : 0.0f;
    b.end = hasEnd ? e.bend : b.start;
    bends[clip] = b;
  }
  return bends;
}

std::vector<BendPoint> BendAcross(const std::vector<PitchFrame>& pitch, size_t from, size_t to, const EdgeBend& b) {
  if (b.start == 0.0f && b.end == 0.0f) return {};
  const PitchFrame* first = nullptr;
  const PitchFrame* last = nullptr;
  for (const PitchFrame& f : pitch)
    if (f.at >= from && f.at < to && f.hz > 0) {
      if (first == nullptr) first = &f;
      last = &f;
    }
  if (first == nullptr) return {};
  // A single voiced frame cannot hold two bends, so it takes their mean: 1 and 3 give 2.
  if (first == last) return {{first->at, (b.start + b.end) / 2.0f}};
  return {{first->at, b.start}, {last->at, b.end}};
}

}  // namespace zuno::voice
