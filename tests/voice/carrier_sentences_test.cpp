#include <gtest/gtest.h>

#include <algorithm>

#include "core/speech/speech_types.h"
#include "voice/carrier_sentences.h"
#include "voice/rule_clips.h"

namespace zuno::voice {
namespace {

using Day = std::vector<std::vector<std::string>>;

TEST(CarrierSentences, PlacesInAnUtterance) {
  EXPECT_EQ(PlaceOf(0, 1), Place::kAlone);
  EXPECT_EQ(PlaceOf(0, 3), Place::kFirst);
  EXPECT_EQ(PlaceOf(1, 3), Place::kMiddle);
  EXPECT_EQ(PlaceOf(2, 4), Place::kMiddle);
  EXPECT_EQ(PlaceOf(2, 3), Place::kLast);
  EXPECT_EQ(PlaceOf(1, 2), Place::kLast);
}

// A made-up day: "h" starts most times, "x" is an hour twice and a minute
// three times, "y" once at each end (a tie), "m" is last in two lengths.
TEST(CarrierSentences, EachClipFromTheTimeThatPutsItWhereItIsMostOftenSaid) {
  const Day day = {{"h", "m"}, {"h", "t", "m"}, {"h", "t", "m"}, {"x", "t", "u"}, {"x", "m"}, {"h", "t", "x"},
                   {"h", "x"}, {"h", "t", "x"}, {"y", "u"}, {"h", "y"}, {"h", "t", "m"}};
  const auto carriers = ChooseCarriers(day);
  auto place = [&](const std::string& clip) {
    const Carrier& c = carriers.at(clip);
    EXPECT_EQ(c.clips.at(c.index), clip);
    return PlaceOf(c.index, c.clips.size());
  };
  EXPECT_EQ(place("h"), Place::kFirst);
  EXPECT_EQ(place("x"), Place::kLast);   // a minute three times, an hour twice
  EXPECT_EQ(place("y"), Place::kFirst);  // the tie goes to the earlier place
  EXPECT_EQ(place("t"), Place::kMiddle);
  EXPECT_EQ(place("u"), Place::kLast);
  // Last in five times, three of them three clips long: one of those.
  EXPECT_EQ(carriers.at("m").clips, (std::vector<std::string>{"h", "t", "m"}));
  // Two of three times with "x" last are three long: one of those.
  EXPECT_EQ(carriers.at("x").clips, (std::vector<std::string>{"h", "t", "x"}));
  EXPECT_EQ(carriers.size(), 6u);
}

// Of the times that put the clip there, the middle one by minute.
TEST(CarrierSentences, TheMiddleTimeByMinute) {
  Day day(24 * 60);
  for (int m = 0; m < 60; ++m) {
    day[static_cast<size_t>(8 * 60 + m)] = {"8", "m" + std::to_string(m)};
    day[static_cast<size_t>(20 * 60 + m)] = {"8", "m" + std::to_string(m)};
  }
  const auto carriers = ChooseCarriers(day);
  EXPECT_EQ(carriers.at("8").clips, (std::vector<std::string>{"8", "m30"}));
  EXPECT_EQ(carriers.at("m7").clips, (std::vector<std::string>{"8", "m7"}));
}

TEST(CarrierSentences, EveryClipOfEveryTypeHasOneOfItsOwnTimes) {
  for (const SpeechType& t : kSpeechTypes) {
    const std::string type(t.code);
    const Day day = SpokenDay(type);
    const auto carriers = CarriersOf(type);
    const auto clips = ClipSet(type);
    ASSERT_EQ(carriers.size(), clips.size()) << type;
    for (const std::string& clip : clips) {
      const Carrier& c = carriers.at(clip);
      ASSERT_LT(c.index, c.clips.size()) << type << " " << clip;
      EXPECT_EQ(c.clips[c.index], clip) << type;
      EXPECT_NE(std::find(day.begin(), day.end(), c.clips), day.end()) << type << " " << clip;
    }
  }
}

// The shipped types, as their rules play the clips.
TEST(CarrierSentences, WordsAreMadeWhereTheClockSaysThem) {
  struct Case {
    const char* type;
    const char* clip;
    Place place;
  };
  const Case cases[] = {
      {"En", "08h.wav", Place::kFirst},   {"En", "0.wav", Place::kMiddle},   {"En", "40.wav", Place::kMiddle},
      {"En", "05m.wav", Place::kLast},    {"En", "oclock.wav", Place::kLast}, {"En", "13m.wav", Place::kLast},
      {"Ja", "08h.wav", Place::kFirst},   {"Ja", "30.wav", Place::kMiddle},  {"Ja", "00m.wav", Place::kLast},
      {"Ge", "08.wav", Place::kFirst},    {"Ge", "oclock.wav", Place::kMiddle}, {"Ge", "05m.wav", Place::kMiddle},
      {"Ge", "20.wav", Place::kLast},     {"It", "12.wav", Place::kFirst},   {"It", "00.wav", Place::kMiddle},
      {"It", "20.wav", Place::kMiddle},   {"It", "15.wav", Place::kLast},
      // Hour and minute both: a minute five times an hour, an hour at 59
      // minutes of two hours a day.
      {"It", "04.wav", Place::kLast},     {"Ge", "04.wav", Place::kFirst},
  };
  for (const Case& c : cases) {
    const Carrier carrier = CarriersOf(c.type).at(c.clip);
    EXPECT_EQ(PlaceOf(carrier.index, carrier.clips.size()), c.place) << c.type << " " << c.clip;
  }
  // An English hour is made before a ten, as most times say it.
  EXPECT_EQ(CarriersOf("En").at("08h.wav").clips, (std::vector<std::string>{"08h.wav", "30.wav", "05m.wav"}));
}

}  // namespace
}  // namespace zuno::voice
