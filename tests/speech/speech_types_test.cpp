/*
 * Compares the clips spoken under each speech type with tables of expected lists. The fixture
 * gives one slot the type under test, a time is spoken through the Time button or with the
 * sentinel in place of the hour, and the shortened clip names are compared in order. Further tests
 * cover the AM/PM label's effect on Th hours and the paths left on the form afterwards.
 */
#include <gtest/gtest.h>

#include "speech_fixture.h"

namespace zuno::test {
namespace {

using Clips = std::vector<std::string>;

// One minute past eight and its expected clips by type. At 21, En and It say tens then units, Ge
// puts the units first (01m, 20), and Da does too but ends with the hour. Th says 1m after a
// spoken ten but 01m after 0, as in the row for minute 1.
struct Row {
  int minute;
  Clips en, it, ge, da, th;
};

// Clip orders after eight in the morning, by speech type.
const Row kRows[] = {
    {0, {"08h", "oclock"}, {"08"}, {"08", "oclock"}, {"00", "08"}, {"08hAM"}},
    {1, {"08h", "0", "01m"}, {"08", "00", "01"}, {"08", "oclock", "01"}, {"01", "oclock", "08"}, {"08hAM", "0", "01m"}},
    {5, {"08h", "0", "05m"}, {"08", "00", "05"}, {"08", "oclock", "05"}, {"05", "oclock", "08"}, {"08hAM", "0", "05m"}},
    {10, {"08h", "10"}, {"08", "10"}, {"08", "oclock", "10"}, {"10", "oclock", "08"}, {"08hAM", "10", "00m"}},
    {11, {"08h", "11m"}, {"08", "11"}, {"08", "oclock", "11"}, {"11", "oclock", "08"}, {"08hAM", "10", "1m"}},
    {15, {"08h", "15m"}, {"08", "15"}, {"08", "oclock", "15"}, {"15", "oclock", "08"}, {"08hAM", "10", "05m"}},
    {20, {"08h", "20"}, {"08", "20"}, {"08", "oclock", "20"}, {"00m", "20", "oclock", "08"}, {"08hAM", "20", "00m"}},
    {21, {"08h", "20", "01m"}, {"08", "20", "01"}, {"08", "oclock", "01m", "20"}, {"01m", "20", "oclock", "08"}, {"08hAM", "20", "1m"}},
    {25, {"08h", "20", "05m"}, {"08", "20", "05"}, {"08", "oclock", "05m", "20"}, {"05m", "20", "oclock", "08"}, {"08hAM", "20", "05m"}},
    {30, {"08h", "30"}, {"08", "30"}, {"08", "oclock", "30"}, {"00m", "30", "oclock", "08"}, {"08hAM", "30", "00m"}},
    {59, {"08h", "50", "09m"}, {"08", "50", "09"}, {"08", "oclock", "09m", "50"}, {"09m", "50", "oclock", "08"}, {"08hAM", "50", "09m"}},
};

TEST(SpeechTypes, SampleMinutesAfterEightForEveryType) {
  for (const Row& row : kRows) {
    const std::pair<const char*, const Clips*> types[] = {
        {"En", &row.en}, {"It", &row.it}, {"Ge", &row.ge}, {"Da", &row.da}, {"Th", &row.th}};
    for (auto [type, expected] : types) {
      // A fresh clock for each pair keeps the type and paths of one case out of the next.
      SpeechFixture s(type);
      EXPECT_EQ(s.SayAt(8, row.minute), *expected) << type << " at 8:" << row.minute;
    }
  }
}

TEST(SpeechTypes, TestSentinelLeavesOutTheHour) {
  struct Case {
    const char* type;
    int minute;
    Clips clips;
  };
  // Da loses its oclock clip along with the hour, but at minute 0 it still says 00, and En still
  // says oclock. The other types are then silent.
  const Case cases[] = {
      {"En", 25, {"20", "05m"}}, {"It", 25, {"20", "05"}}, {"Ge", 25, {"05m", "20"}},
      {"Da", 25, {"05m", "20"}}, {"Th", 25, {"20", "05m"}}, {"Ja", 25, {"20", "05m"}},
      {"En", 0, {"oclock"}},     {"It", 0, {}},           {"Ge", 0, {}},
      {"Th", 0, {}},             {"Da", 0, {"00"}},       {"Ja", 0, {}},
  };
  for (const Case& c : cases) {
    SpeechFixture s(c.type);
    s.h.frm.lblAMPM.SetCaption("Test");
    EXPECT_EQ(s.SayMinuteWithSentinel(c.minute), c.clips) << c.type << " minute " << c.minute;
  }
}

TEST(SpeechTypes, ThaiHourClipsFollowTheHalfOfTheDayShown) {
  struct Case {
    int hour;
    const char* ampm;
    const char* clip;
  };
  // The suffix follows the label, not the hour: 20 under AM gives 08hAM, and a label other than AM
  // or PM gives the bare 08h.
  const Case cases[] = {{0, "AM", "12hAM"}, {12, "PM", "12hPM"}, {13, "PM", "01hPM"},
                        {8, "Test", "08h"}, {8, "AM/PM", "08h"}, {20, "AM", "08hAM"}};
  for (const Case& c : cases) {
    SpeechFixture s("Th");
    EXPECT_EQ(s.SayAt(c.hour, 0, c.ampm), Clips{c.clip}) << c.hour << " " << c.ampm;
  }
}

TEST(SpeechTypes, PathsStayAsTheRulesLeftThem) {
  SpeechFixture s("Ge");
  s.SayAt(8, 21);
  // The 08 clip was spoken first, but the Ge rules then reuse hourWav for oclock and do not
  // restore it.
  EXPECT_EQ(s.h.frm.hourWav, "V\\oclock.wav");
  EXPECT_EQ(s.h.frm.min01Wav, "V\\01m.wav");
  EXPECT_EQ(s.h.frm.min10Wav, "V\\20.wav");
}

}  // namespace
}  // namespace zuno::test
