/*
 * Pins down which clips each speech type owns and which of them, in which order, say a given time.
 * ClipSet gives the whole set of a type and SpokenClips the sequence for one hour and minute, both
 * as bare file names that a caller joins to a folder. The expected values are written out by hand,
 * so a change to the rules has to be made here too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/speech/speech_types.h"
#include "voice/rule_clips.h"

namespace zuno::voice {
namespace {

TEST(RuleClips, ClipSetSizeOfEveryType) {
  const std::pair<const char*, size_t> sizes[] = {{"Ja", 27}, {"En", 37}, {"It", 24},
                                                  {"Ge", 33}, {"Da", 35}, {"Th", 41}};
  // A type added to kSpeechTypes fails here until its size is listed above.
  ASSERT_EQ(std::size(sizes), kSpeechTypes.size()) << "a size for every type";
  for (auto [type, size] : sizes) EXPECT_EQ(ClipSet(type).size(), size) << type;
}

TEST(RuleClips, ClipSetsHoldTheClipsOfTheirType) {
  struct Case {
    const char* type;
    std::vector<std::string> in, out;
  };
  // The names in `out` are near misses, many of them valid for another type: En says ten with
  // 10.wav, so 10m.wav is not in its set although 11m.wav is. Th has both 01m.wav and 1m.wav, two
  // different clips.
  const Case cases[] = {
      {"Ja", {"01h.wav", "12h.wav", "50.wav", "00m.wav", "09m.wav"}, {"oclock.wav", "00h.wav", "60.wav"}},
      {"En", {"0.wav", "10.wav", "11m.wav", "19m.wav", "oclock.wav"}, {"10m.wav", "00m.wav", "13h.wav"}},
      {"It", {"00.wav", "19.wav", "50.wav"}, {"oclock.wav", "01h.wav"}},
      {"Ge", {"oclock.wav", "01m.wav", "19.wav"}, {"00.wav", "00m.wav"}},
      {"Da", {"00.wav", "00m.wav", "oclock.wav"}, {"01h.wav"}},
      {"Th", {"12hAM.wav", "12hPM.wav", "01m.wav", "1m.wav", "00m.wav", "0.wav"}, {"08h.wav", "00hAM.wav"}},
  };
  for (const Case& c : cases) {
    const auto set = ClipSet(c.type);
    for (const auto& clip : c.in) EXPECT_TRUE(std::count(set.begin(), set.end(), clip)) << c.type << " " << clip;
    for (const auto& clip : c.out) EXPECT_FALSE(std::count(set.begin(), set.end(), clip)) << c.type << " " << clip;
  }
}

TEST(RuleClips, ClipNamesAreBareFileNames) {
  // The names are appended to a folder's path, so a separator in one would lead to another
  // directory.
  for (const SpeechType& t : kSpeechTypes)
    for (const std::string type(t.code); const auto& clip : ClipSet(type)) {
      EXPECT_EQ(clip.find_first_of("\\/"), std::string::npos) << type << " " << clip;
      EXPECT_EQ(clip.substr(clip.size() - 4), ".wav") << type << " " << clip;
    }
}

TEST(RuleClips, SpokenClipsFollowTheClock) {
  struct Case {
    const char* type;
    int hour, minute;
    std::vector<std::string> clips;
  };
  // The order of the clips counts, not just which they are. Da at 23:45 puts the units first, then
  // the tens, oclock and the hour 11, while Ge at 12:59 begins with the hour. En turns hour 0 into
  // 12h, and Th at a full hour has the hour clip alone.
  const Case cases[] = {
      {"En", 8, 35, {"08h.wav", "30.wav", "05m.wav"}},
      {"En", 0, 0, {"12h.wav", "oclock.wav"}},
      {"Ja", 13, 10, {"01h.wav", "10.wav", "00m.wav"}},
      {"Th", 20, 1, {"08hPM.wav", "0.wav", "01m.wav"}},
      {"Th", 9, 0, {"09hAM.wav"}},
      {"Da", 23, 45, {"05m.wav", "40.wav", "oclock.wav", "11.wav"}},
      {"Ge", 12, 59, {"12.wav", "oclock.wav", "09m.wav", "50.wav"}},
      {"It", 7, 3, {"07.wav", "00.wav", "03.wav"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpokenClips(c.type, c.hour, c.minute), c.clips) << c.type << " " << c.hour << ":" << c.minute;
}

TEST(RuleClips, SpeechTypeNames) {
  for (const char* t : {"Ja", "En", "Th", "Da", "It", "Ge"}) EXPECT_TRUE(IsSpeechType(t)) << t;
  // The match is exact: other case, a trailing space and the empty string are all refused.
  for (const char* t : {"", "en", "EN", "Fr", "Ja "}) EXPECT_FALSE(IsSpeechType(t)) << t;
}

}  // namespace
}  // namespace zuno::voice
