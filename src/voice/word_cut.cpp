/*
 * Works out where to cut words out of a spoken sentence. JoinParts records the bytes each part
 * takes in the joined text; SpanOfText turns such a byte range into samples through the words' own
 * positions, and CutRange has QuietCutPoint shift both ends. The results are indices into the
 * sentence's samples, so they hold only for that buffer.
 */
#include "voice/word_cut.h"

#include <algorithm>
#include <cmath>

#include "voice/voice_error.h"

namespace zuno::voice {
namespace {

size_t Samples(float ms, int rate) { return static_cast<size_t>(std::lround(ms * static_cast<float>(rate) / 1000.0f)); }

}  // namespace

SentenceText JoinParts(const std::vector<std::string>& parts) {
  SentenceText s;
  for (const std::string& p : parts) {
    if (!s.text.empty()) s.text += ' ';
    // Recorded after the space is added, so no range includes it: "ten" and "past" give [0, 3) and
    // [4, 8).
    s.parts.emplace_back(s.text.size(), s.text.size() + p.size());
    s.text += p;
  }
  return s;
}

size_t QuietCutPoint(const std::vector<float>& samples, size_t at, int rate, const CutSettings& c) {
  const size_t n = samples.size();
  at = std::min(at, n);
  if (n < 2) return at;
  const size_t reach = Samples(c.searchMs, rate);
  // At least one sample a side, so the window is never empty. At 22050 Hz the default 1 ms is 22
  // samples, 11 a side.
  const size_t half = std::max<size_t>(1, Samples(c.energyMs, rate) / 2);
  const size_t lo = at > reach ? at - reach : 0, hi = std::min(n, at + reach);
  std::vector<double> sums(n + 1, 0.0);  // sums[i]: energy of samples [0, i)
  for (size_t i = 0; i < n; ++i) sums[i + 1] = sums[i] + static_cast<double>(samples[i]) * samples[i];
  // The energy around a cut between samples i - 1 and i.
  auto energy = [&](size_t i) { return sums[std::min(n, i + half)] - sums[i > half ? i - half : 0]; };
  // Starting at the boundary and taking ties only when closer leaves the cut where it is in pure
  // silence.
  size_t quiet = at;
  for (size_t i = lo; i <= hi; ++i) {
    const double e = energy(i), best = energy(quiet);
    const bool closer = (i > at ? i - at : at - i) < (quiet > at ? quiet - at : at - quiet);
    if (e < best || (e == best && closer)) quiet = i;
  }
  // Between two samples of opposite sign (or at a zero) the cut leaves no step.
  auto crossing = [&](size_t i) { return i == 0 || i == n || samples[i - 1] * samples[i] <= 0.0f; };
  // lo and hi bound this walk too, so both moves together stay within searchMs of the boundary.
  for (size_t d = 0; d <= reach; ++d) {
    if (quiet >= lo + d && crossing(quiet - d)) return quiet - d;
    if (quiet + d <= hi && crossing(quiet + d)) return quiet + d;
  }
  return quiet;
}

std::pair<size_t, size_t> SpanOfText(const SpokenSentence& sentence, size_t textBegin, size_t textEnd) {
  bool found = false;
  size_t begin = 0, end = 0;
  for (const SpokenWord& w : sentence.words) {
    // A word counts by its first byte alone: one that starts earlier and runs into the range is
    // left out.
    if (w.textBegin < textBegin || w.textBegin >= textEnd) continue;
    begin = found ? std::min(begin, w.begin) : w.begin;
    end = found ? std::max(end, w.end) : w.end;
    found = true;
  }
  if (!found) throw VoiceError("the engine spoke no word at bytes " + std::to_string(textBegin) + "-" +
                               std::to_string(textEnd) + " of its sentence");
  return {begin, end};
}

std::pair<size_t, size_t> CutRange(const SpokenSentence& sentence, size_t textBegin, size_t textEnd, int rate,
                                   const CutSettings& c) {
  const auto [begin, end] = SpanOfText(sentence, textBegin, textEnd);
  const size_t from = QuietCutPoint(sentence.samples, begin, rate, c);
  // Keeps second from falling below first, so the unsigned length cannot wrap; at worst the range
  // is empty.
  return {from, std::max(from, QuietCutPoint(sentence.samples, end, rate, c))};
}

}  // namespace zuno::voice
