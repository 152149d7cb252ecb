#pragma once
// Words cut out of a sentence at the engine's own word boundaries, each cut
// moved to a quiet point nearby so that it leaves no click.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "voice/synthesizer.h"

namespace zuno::voice {

struct SentenceText {
  std::string text;
  std::vector<std::pair<size_t, size_t>> parts;  // bytes [first, second) of each part in text
};

// The parts joined by single spaces into one sentence.
SentenceText JoinParts(const std::vector<std::string>& parts);

struct CutSettings {
  float searchMs = 5.0f;  // how far from the engine's boundary a cut may move
  float energyMs = 1.0f;  // the stretch whose energy says how quiet a point is
};

// Near sample `at`: the quietest point within searchMs either side, then
// the zero crossing nearest to it within that reach.
size_t QuietCutPoint(const std::vector<float>& samples, size_t at, int rate, const CutSettings& c = {});

// From the start of the first to the end of the last word that starts in
// text bytes [textBegin, textEnd), in samples. Throws VoiceError when no
// word starts there.
std::pair<size_t, size_t> SpanOfText(const SpokenSentence& sentence, size_t textBegin, size_t textEnd);

// Where to cut those words out: quiet points near the span's ends, as
// samples [first, second) of the sentence.
std::pair<size_t, size_t> CutRange(const SpokenSentence& sentence, size_t textBegin, size_t textEnd, int rate,
                                   const CutSettings& c = {});

}  // namespace zuno::voice
