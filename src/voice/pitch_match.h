#pragma once
// Clips whose pitch meets at the joins. Each word comes from a sentence of
// its own, and ends or starts at the pitch it had there; wherever the clock
// plays two of them in a row the second should start about where the first
// ended, as within one sentence. So each clip's ends are bent towards the
// ends it meets.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "voice/synthesizer.h"

namespace zuno::voice {

// Hz at a clip's two ends; 0 where it has no voicing.
struct EdgePitch {
  float start = 0, end = 0;
};

struct EdgeSettings {
  float spanMs = 35.0f;          // how much of each end's voicing is taken
  float windowMs = 20.0f;        // the stretch whose RMS is a frame's level
  float belowLoudestDb = -30.0f;  // voicing quieter than this below the loudest frame is not heard as pitch
};

// The median of the engine's pitch over the first and over the last
// `spanMs` of voiced frames within samples [from, to) of the sentence,
// counting only frames loud enough to be heard.
EdgePitch EdgePitchOf(const SpokenSentence& sentence, size_t from, size_t to, int rate, const EdgeSettings& e = {});

// Semitones to bend a clip by at its start and at its end.
struct EdgeBend {
  float start = 0, end = 0;
};

// The bends that make the pitch steps at the joins of `day` (each
// utterance's clips in the order played, each join counted as often as the
// clock plays it) least in the squared sum, where a bend of an end costs
// `stiffness` times its square for each join that end is in: the two sides
// of a join meet between their pitches, nearer the side most joins share.
// A clip end that is in no join, or unvoiced, follows the clip's other end,
// so such a clip is moved whole; a clip in no join is not bent.
std::map<std::string, EdgeBend> MatchJoins(const std::vector<std::vector<std::string>>& day,
                                           const std::map<std::string, EdgePitch>& edges, float stiffness = 0.3f);

// A bend for samples [from, to) of a sentence: `b.start` at the first
// voiced frame there, `b.end` at the last, linear between. None when the
// stretch has no voicing or the bend is nil.
std::vector<BendPoint> BendAcross(const std::vector<PitchFrame>& pitch, size_t from, size_t to, const EdgeBend& b);

}  // namespace zuno::voice
