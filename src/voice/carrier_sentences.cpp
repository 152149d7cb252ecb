#include "voice/carrier_sentences.h"

#include <algorithm>
#include <tuple>

#include "voice/rule_clips.h"

namespace zuno::voice {

Place PlaceOf(size_t index, size_t length) {
  if (length <= 1) return Place::kAlone;
  if (index == 0) return Place::kFirst;
  return index + 1 == length ? Place::kLast : Place::kMiddle;
}

std::map<std::string, Carrier> ChooseCarriers(const std::vector<std::vector<std::string>>& day) {
  // Per clip, how often it is spoken at each place, and at each (place,
  // length, index) there.
  std::map<std::string, std::map<Place, int>> byPlace;
  std::map<std::string, std::map<std::tuple<Place, size_t, size_t>, int>> byPosition;
  for (const auto& utterance : day)
    for (size_t i = 0; i < utterance.size(); ++i) {
      const Place p = PlaceOf(i, utterance.size());
      ++byPlace[utterance[i]][p];
      ++byPosition[utterance[i]][{p, utterance.size(), i}];
    }
  // std::map iterates in order, so the first maximum is the tie's winner.
  auto mostFrequent = [](const auto& counts) {
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
      if (it->second > best->second) best = it;
    return best->first;
  };
  std::map<std::string, std::tuple<Place, size_t, size_t>> wanted;
  for (const auto& [clip, places] : byPlace) {
    const Place place = mostFrequent(places);
    std::map<std::tuple<Place, size_t, size_t>, int> there;
    for (const auto& [position, count] : byPosition[clip])
      if (std::get<0>(position) == place) there.emplace(position, count);
    wanted[clip] = mostFrequent(there);
  }
  // Of the times at which the clip stands there, the middle one by minute:
  // an hour word followed by the tens most hours have, a unit after a ten.
  std::map<std::string, std::vector<std::tuple<size_t, size_t, size_t>>> times;  // minute, time, index
  for (size_t t = 0; t < day.size(); ++t)
    for (size_t i = 0; i < day[t].size(); ++i) {
      const std::string& clip = day[t][i];
      if (wanted[clip] == std::make_tuple(PlaceOf(i, day[t].size()), day[t].size(), i))
        times[clip].emplace_back(t % 60, t, i);
    }
  std::map<std::string, Carrier> carriers;
  for (auto& [clip, at] : times) {
    std::sort(at.begin(), at.end());
    const auto [minute, t, i] = at[at.size() / 2];
    carriers[clip] = Carrier{day[t], i};
  }
  return carriers;
}

std::map<std::string, Carrier> CarriersOf(const std::string& type) { return ChooseCarriers(SpokenDay(type)); }

}  // namespace zuno::voice
