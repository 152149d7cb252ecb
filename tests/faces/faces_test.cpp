/*
 * Checks what the clock form shows while time is virtual: the time and AM/PM labels, the hands,
 * the date caption, the switch between the two faces and the dial's layout. A test that depends on
 * the time sets the clock before Start, because Start already fills in the labels and the caption.
 * It then moves time with RunFor, or calls DisplayTick directly, and reads the form's properties
 * back.
 */
#include <gtest/gtest.h>

#include "core/faces/faces.h"
#include "harness.h"

namespace zuno::test {
namespace {

TEST(DisplayTick, StartUpShowsTheTimeBeforeTheFirstTick) {
  Harness h;
  h.clock.SetTime(14, 20, 5);
  h.Start();
  EXPECT_EQ(h.frm.lblAMPM.Caption(), "PM");
  EXPECT_EQ(h.frm.lblTime.Caption(), "02:20:05");
  EXPECT_EQ(h.frm.clockText, "PM 02:20:05");
  // The hands too: the second hand points at 5 seconds, not the design's diagonal.
  EXPECT_GT(h.frm.Line1[2].X2(), h.frm.dialX);
  EXPECT_LT(h.frm.Line1[2].Y2(), h.frm.dialY);
  h.RunFor(1100);  // past the next turn of the second
  EXPECT_EQ(h.frm.lblTime.Caption(), "02:20:06");
}

TEST(DisplayTick, MidnightAndNoonShowTwelve) {
  struct Case {
    int hour;
    const char* ampm;
  };
  for (Case c : {Case{0, "AM"}, Case{12, "PM"}}) {
    Harness h;
    h.clock.SetTime(c.hour, 0, 0);
    h.Start();
    // Puts the clock back on the exact hour, so the direct tick reads 0:00:00 or 12:00:00 however
    // much time Start used up.
    h.clock.SetTime(c.hour, 0, 0);
    DisplayTick(h.z);
    EXPECT_EQ(h.frm.lblAMPM.Caption(), c.ampm);
    EXPECT_EQ(h.frm.lblTime.Caption(), "12:00:00");
  }
}

TEST(DisplayTick, MovesTheHandsOnEveryTick) {
  Harness h;
  h.clock.SetTime(2, 59, 59, 950);
  h.Start();
  h.RunFor(100);  // 3:00:00.050
  // Three o'clock points right and y grows downward: the hour hand ends at 500 + 230 = 730, level
  // with the centre, and the second hand at 450 - 350 = 100, straight up.
  EXPECT_EQ(h.frm.Line1[0].X2(), 730);
  EXPECT_EQ(h.frm.Line1[0].Y2(), 450);
  EXPECT_EQ(h.frm.Line1[2].X2(), 500);
  EXPECT_EQ(h.frm.Line1[2].Y2(), 100);
}

TEST(Faces, ClickingTheTimeShowsTheDialAndClickingTheDialShowsTheTime) {
  Harness h;
  h.clock.SetTime(9, 15, 0);
  h.Start();
  h.frm.lblTime.click();
  EXPECT_FALSE(h.frm.lblTime.Visible());
  EXPECT_TRUE(h.frm.Picture1.Visible());
  EXPECT_TRUE(h.frm.mnuAnalog.Checked());
  EXPECT_FALSE(h.frm.mnuDigital.Checked());
  EXPECT_TRUE(h.frm.lblAMPM.Visible());
  // The labels keep up while the dial shows.
  h.RunFor(5010);
  // Read while lblTime is hidden, so the caption is already right when the label comes back.
  EXPECT_EQ(h.frm.lblTime.Caption(), "09:15:05");
  h.frm.Picture1.click();
  EXPECT_TRUE(h.frm.lblTime.Visible());
  EXPECT_FALSE(h.frm.Picture1.Visible());
  EXPECT_FALSE(h.frm.mnuAnalog.Checked());
  EXPECT_TRUE(h.frm.mnuDigital.Checked());
  EXPECT_EQ(h.frm.lblTime.Caption(), "09:15:05");
  // The menu entries lead to the same two states as clicking the faces.
  h.frm.mnuAnalog.click();
  EXPECT_TRUE(h.frm.Picture1.Visible());
  h.frm.mnuDigital.click();
  EXPECT_TRUE(h.frm.lblTime.Visible());
}

TEST(DateCaption, MonthNameDayAndWeekdayTag) {
  struct Case {
    int year, month, day, weekdayOverride;
    const char* caption;
  };
  // An override of 0 leaves the weekday to the date, so May 9 gives Sat; 8 and -1 on that same
  // date give the Lucky Day tag. Days below ten keep a leading zero.
  const Case cases[] = {
      {2025, 1, 23, 0, "January 23(Thr)"}, {2026, 1, 25, 0, "January 25(Sun)"},
      {2026, 3, 2, 0, "March 02(Mon)"},    {2026, 12, 1, 0, "December 01(Tue)"},
      {2026, 9, 9, 0, "September 09(Wed)"}, {2026, 5, 8, 0, "May 08(Fri)"},
      {2026, 5, 9, 0, "May 09(Sat)"},      {2026, 5, 9, 8, "May 09(Lucky Day)"},
      {2026, 5, 9, -1, "May 09(Lucky Day)"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.clock.Set(c.year, c.month, c.day, 10, 0, 0);
    h.clock.weekdayOverride = c.weekdayOverride;
    if (c.month == 1 && c.day == 23) h.boxes.Expect(kAnswerOk);  // the birthday greeting
    h.Start();
    EXPECT_EQ(h.frm.window.Caption(), c.caption);
  }
}

TEST(LayoutDial, PlacesDiscMarksCapAndHandStarts) {
  Harness h;
  h.Start();
  auto rect = [](const Placed& p) { return std::tuple(p.Left(), p.Top(), p.Width(), p.Height()); };
  EXPECT_EQ(rect(h.frm.Picture1), std::tuple(1000, 0, 1000, 950));
  EXPECT_EQ(rect(h.frm.Shape1), std::tuple(100, 50, 800, 800));
  // Marks 0 to 3 are centred on the disc's rim at top, right, bottom and left: 460 + 40 = 500 and
  // 10 + 40 = 50 is the disc's top edge. Element 4 is the cap, centred on 500, 450.
  EXPECT_EQ(rect(h.frm.Shape2[0]), std::tuple(460, 10, 80, 80));
  EXPECT_EQ(rect(h.frm.Shape2[1]), std::tuple(860, 410, 80, 80));
  EXPECT_EQ(rect(h.frm.Shape2[2]), std::tuple(460, 810, 80, 80));
  EXPECT_EQ(rect(h.frm.Shape2[3]), std::tuple(60, 410, 80, 80));
  EXPECT_EQ(rect(h.frm.Shape2[4]), std::tuple(440, 390, 120, 120));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(h.frm.Shape2[i].FillColor(), 0xFFC0FFu);
    EXPECT_EQ(h.frm.Shape2[i].BorderColor(), 0xFFC0FFu);
  }
  const int widths[] = {4, 4, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(h.frm.Line1[i].X1(), 500);
    EXPECT_EQ(h.frm.Line1[i].Y1(), 450);
    EXPECT_EQ(h.frm.Line1[i].BorderWidth(), widths[i]);
  }
  EXPECT_EQ(h.frm.dialX, 500);
  EXPECT_EQ(h.frm.dialY, 450);
  EXPECT_FALSE(h.frm.Picture1.Visible());
}

}  // namespace
}  // namespace zuno::test
