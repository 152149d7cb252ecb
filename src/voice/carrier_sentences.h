#pragma once
// Where in a time each clip is spoken, so that it can be made inside a
// sentence that puts it there: an hour word from the start of a time, a
// minute word from its end, a middle word from the middle.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace zuno::voice {

enum class Place { kFirst, kMiddle, kLast, kAlone };

struct Carrier {
  std::vector<std::string> clips;  // an utterance of the type, in the order played
  size_t index = 0;                // where the clip stands in it
};

Place PlaceOf(size_t index, size_t length);

// For each clip of `day` (what a type plays at each minute of a day, from
// 00:00 on): a time at which the clip stands at the place it is most often
// spoken, in an utterance of the length most usual there; of those times
// the middle one by minute, so that its neighbours are the usual ones. A
// clip with two uses (an hour that is also a minute) takes the more
// frequent one; a tie goes to the earlier place (first, middle, last,
// alone), then to the shorter utterance.
std::map<std::string, Carrier> ChooseCarriers(const std::vector<std::vector<std::string>>& day);

// The carriers of a speech type's own day.
std::map<std::string, Carrier> CarriersOf(const std::string& type);

}  // namespace zuno::voice
