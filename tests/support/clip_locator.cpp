#include "clip_locator.h"

#include <algorithm>
#include <cmath>

namespace zuno::testkit {
namespace {

// The null sink renders silence as exact zeros; anything above this is sound.
constexpr float kSilence = 1e-3f;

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
  m.whole = Correlation(rec, best_at, clip, 0, len);
  // The tail that tells a cut clip is the end of its sound: a clip may close
  // with silence, which matches any silence.
  std::int64_t soundEnd = len;
  while (soundEnd > 0 && std::fabs(clip[soundEnd - 1]) <= kSilence) --soundEnd;
  if (soundEnd == 0) soundEnd = len;
  const std::int64_t tail = std::min<std::int64_t>(soundEnd, rate / 50);
  m.tail = Correlation(rec, best_at + soundEnd - tail, clip, soundEnd - tail, tail);
  return m;
}

ClipMatch FindClip(const std::vector<float>& rec, const std::vector<float>& clip, int rate,
                   std::int64_t from) {
  const auto size = static_cast<std::int64_t>(rec.size());
  std::int64_t onset = std::max<std::int64_t>(from, 0);
  while (onset < size && std::fabs(rec[onset]) <= kSilence) ++onset;
  if (onset >= size) return {};
  // A clip may open below the silence threshold (a spoken word fades in), so
  // its start lies that far before the onset; quiet first samples of a noise
  // burst make the onset only a hint: search a few ms around it.
  const auto len = static_cast<std::int64_t>(clip.size());
  std::int64_t lead = 0;
  while (lead < len && std::fabs(clip[lead]) <= kSilence) ++lead;
  const std::int64_t reach = rate / 200;
  return SearchClip(rec, clip, rate, onset - lead - reach, onset - lead + reach);
}

std::vector<ClipMatch> FindSequence(const std::vector<float>& rec,
                                    const std::vector<const std::vector<float>*>& clips,
                                    int rate, std::int64_t from) {
  std::vector<ClipMatch> found;
  for (const auto* clip : clips) {
    found.push_back(FindClip(rec, *clip, rate, from));
    if (!found.back().found()) break;
    from = found.back().end;
  }
  return found;
}

double GapMs(const ClipMatch& before, const ClipMatch& after, int rate) {
  return 1000.0 * static_cast<double>(after.start - before.end) / rate;
}

}  // namespace zuno::testkit
