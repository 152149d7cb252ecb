/*
 * Finds where known clips sound in a recording and scores how well they match, using normalised
 * correlation. FindSequence takes the clips in order and has FindClip look for each one after the
 * end of the last. FindClip skips silence to the first sound and gives SearchClip a narrow window
 * there. SearchClip picks the start by the clip's opening alone, then scores the whole clip and
 * its tail at that place.
 */
#include "clip_locator.h"

#include <algorithm>
#include <cmath>

namespace zuno::testkit {
namespace {

// The null sink renders silence as exact zeros; anything above this is sound.
constexpr float kSilence = 1e-3f;

// Dividing by both energies makes the score independent of volume: a clip recorded at half level
// still scores 1. The caller must keep from + count within the clip, as only the recording's
// bounds are checked.
double Correlation(const std::vector<float>& rec, std::int64_t at, const std::vector<float>& clip,
                   std::int64_t from, std::int64_t count) {
  if (at < 0 || at + count > static_cast<std::int64_t>(rec.size()) || count <= 0) return 0;
  double dot = 0, rr = 0, cc = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double r = rec[at + i], c = clip[from + i];
    dot += r * c;
    rr += r * r;
    cc += c * c;
  }
  return rr > 0 && cc > 0 ? dot / std::sqrt(rr * cc) : 0;
}

}  // namespace

ClipMatch SearchClip(const std::vector<float>& rec, const std::vector<float>& clip, int rate,
                     std::int64_t lo, std::int64_t hi) {
  ClipMatch m;
  const auto len = static_cast<std::int64_t>(clip.size());
  if (len == 0) return m;
  const std::int64_t head = std::min<std::int64_t>(len, rate / 20);
  double best = 0;
  std::int64_t best_at = -1;
  for (std::int64_t at = std::max<std::int64_t>(0, lo); at <= hi; ++at) {
    const double c = Correlation(rec, at, clip, 0, head);
    if (c > best) best = c, best_at = at;
  }
  // Unrelated noise correlates near 0; the right clip, even cut, near 1.
  if (best_at < 0 || best < 0.5) return m;
  m.start = best_at;
  m.end = best_at + len;
  // If the recording ends before the clip would, this window overruns it and scores 0, though the
  // start was found.
  m.whole = Correlation(rec, best_at, clip, 0, len);
  const std::int64_t tail = std::min<std::int64_t>(len, rate / 50);
  m.tail = Correlation(rec, best_at + len - tail, clip, len - tail, tail);
  return m;
}

ClipMatch FindClip(const std::vector<float>& rec, const std::vector<float>& clip, int rate,
                   std::int64_t from) {
  const auto size = static_cast<std::int64_t>(rec.size());
  std::int64_t onset = std::max<std::int64_t>(from, 0);
  while (onset < size && std::fabs(rec[onset]) <= kSilence) ++onset;
  if (onset >= size) return {};
  // The first samples of a noise burst may be quiet, so the onset is only
  // a hint: search a few ms around it.
  const std::int64_t reach = rate / 200;
  return SearchClip(rec, clip, rate, onset - reach, onset + reach);
}

std::vector<ClipMatch> FindSequence(const std::vector<float>& rec,
                                    const std::vector<const std::vector<float>*>& clips,
                                    int rate, std::int64_t from) {
  std::vector<ClipMatch> found;
  for (const auto* clip : clips) {
    found.push_back(FindClip(rec, *clip, rate, from));
    // A failed match stays in the list as its last element, so the result can be shorter than
    // clips.
    if (!found.back().found()) break;
    from = found.back().end;
  }
  return found;
}

// Negative if the clips overlap; 1600 samples at 16000 Hz give 100 ms.
double GapMs(const ClipMatch& before, const ClipMatch& after, int rate) {
  return 1000.0 * static_cast<double>(after.start - before.end) / rate;
}

}  // namespace zuno::testkit
