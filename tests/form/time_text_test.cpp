/*
 * Checks MakeTimeText, which turns an "h:mm:ss" string into the 11-character display text and, in
 * the same call, sets hour12, the hand angles and the hand ends on the form. The table pairs
 * inputs with the text and hand ends; the later tests cover the angles, all 24 hours and odd
 * input. The form's twoPi and dial centre feed the geometry, so tests that read hand ends set them
 * before the call.
 */
#include <gtest/gtest.h>

#include "core/form/time_text.h"
#include "harness.h"

namespace zuno::test {
namespace {

// A coordinate of -1 means the hand is not checked in that row. minuteX decides for both the
// minute and the second hand.
struct Case {
  const char* input;
  const char* text;
  int hourX, hourY, minuteX, minuteY, secondX, secondY;
};

// Dial centre 500, 450: hour hand 230 twips long, minute and second hands 350.
const Case kCases[] = {
    {"0:00:00", "AM 12:00:00", 500, 220, 500, 100, 500, 100},
    {"12:00:00", "PM 12:00:00", 500, 220, 500, 100, 500, 100},
    {"3:00:00", "AM 03:00:00", 730, 450, 500, 100, 500, 100},
    {"8:05:03", "AM 08:05:03", 296, 556, 675, 147, 608, 117},
    {"08:05:03", "AM 08:05:03", 296, 556, 675, 147, 608, 117},
    {"13:30:45", "PM 01:30:45", 663, 287, 500, 800, 150, 450},
    {"23:59:59", "PM 11:59:59", 498, 220, -1, -1, -1, -1},
    {"22:07:30", "PM 10:07:30", -1, -1, -1, -1, -1, -1},
    {"0:05:03", "AM 12:05:03", -1, -1, -1, -1, -1, -1},
    {"10:05:03", "AM 10:05:03", -1, -1, -1, -1, -1, -1},
    {"12:05:03", "PM 12:05:03", -1, -1, -1, -1, -1, -1},
    {"13:05:03", "PM 01:05:03", -1, -1, -1, -1, -1, -1},
    {"21:05:03", "PM 09:05:03", -1, -1, -1, -1, -1, -1},
    {"11:59:59", "AM 11:59:59", -1, -1, -1, -1, -1, -1},
    {"24:00:00", "????????", -1, -1, -1, -1, -1, -1},
    {"99:10:00", "????????", -1, -1, -1, -1, -1, -1},
    {"ab:cd:ef", "????????", -1, -1, -1, -1, -1, -1},
};

class TimeTextTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // Start is not called here, so the fixture supplies the turn and the dial centre itself.
    h.frm.twoPi = 6.283184f;
    h.frm.dialX = 500;
    h.frm.dialY = 450;
  }
  Harness h;
};

TEST_P(TimeTextTest, TextAndHandEnds) {
  const Case& c = GetParam();
  EXPECT_EQ(MakeTimeText(h.frm, c.input), c.text);
  auto& hands = h.frm.Line1;
  if (c.hourX >= 0) {
    // For 8:05:03 the hour hand stands at 240 + 2.5 degrees, so it ends at 500 - 204 = 296 and 450
    // + 106 = 556.
    EXPECT_EQ(hands[0].X2(), c.hourX);
    EXPECT_EQ(hands[0].Y2(), c.hourY);
  }
  if (c.minuteX >= 0) {
    EXPECT_EQ(hands[1].X2(), c.minuteX);
    EXPECT_EQ(hands[1].Y2(), c.minuteY);
    EXPECT_EQ(hands[2].X2(), c.secondX);
    EXPECT_EQ(hands[2].Y2(), c.secondY);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, TimeTextTest, ::testing::ValuesIn(kCases));

TEST(TimeText, AnglesAreSinglePrecisionOfTheStoredTurn) {
  Harness h;
  h.frm.twoPi = 6.283184f;
  MakeTimeText(h.frm, "8:05:03");
  EXPECT_EQ(h.frm.hour12, 8);
  EXPECT_FLOAT_EQ(h.frm.secondAngle, 6.283184f * 3 / 60);
  EXPECT_FLOAT_EQ(h.frm.minuteAngle, 6.283184f * 5 / 60);
  // The hour hand creeps on by a twelfth of the minute angle, which is why the minute angle has to
  // be known first.
  EXPECT_FLOAT_EQ(h.frm.hourAngle, 8 * 6.283184f / 12 + h.frm.minuteAngle / 12);
  // Seconds never move the minute or hour hand.
  const float hourAngle = h.frm.hourAngle;
  MakeTimeText(h.frm, "8:05:59");
  EXPECT_EQ(h.frm.hourAngle, hourAngle);
}

TEST(TimeText, NeverShowsHourZeroAndAlwaysElevenCharacters) {
  Harness h;
  h.frm.twoPi = 6.283184f;
  for (int hour = 0; hour < 24; ++hour)
    for (int minute : {0, 7, 59}) {
      char in[16];
      std::snprintf(in, sizeof in, "%d:%02d:%02d", hour, minute, 30);
      const std::string text = MakeTimeText(h.frm, in);
      ASSERT_EQ(text.size(), 11u) << in;
      EXPECT_NE(text.substr(3, 2), "00") << in;
      EXPECT_EQ(text.substr(0, 2), hour < 12 ? "AM" : "PM") << in;
      // The stored hour runs from 0 to 11, while the text shows 12 in place of 0.
      EXPECT_EQ(h.frm.hour12, hour % 12);
    }
}

TEST(TimeText, HandsMoveEvenForAnUnreadableHour) {
  Harness h;
  h.frm.twoPi = 6.283184f;
  h.frm.dialX = 500;
  h.frm.dialY = 450;
  EXPECT_EQ(MakeTimeText(h.frm, "27:15:00"), "????????");
  // 27 is refused as text, yet 27 % 12 = 3 is still stored and the hands are still placed.
  EXPECT_EQ(h.frm.hour12, 3);
  EXPECT_EQ(h.frm.Line1[1].X2(), 850);  // minute hand at quarter past
  EXPECT_EQ(h.frm.Line1[1].Y2(), 450);
}

TEST(TimeText, OneDigitMinuteBreaksTheLayout) {
  // Only the alarm-time command can pass this; the text is one short.
  Harness h;
  // The hour is padded to two digits but the minute is taken as it came, which gives 10 characters
  // instead of 11.
  EXPECT_EQ(MakeTimeText(h.frm, "8:5:00"), "AM 08:5:00");
}

}  // namespace
}  // namespace zuno::test
