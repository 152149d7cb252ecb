/*
 * Drives the announcement interval through its menu items and its drop-down list and checks that
 * both end in the same state. A choice is held in `announceMinutes`, with -1 for none, and shown
 * in the label, the list text and the menu check marks, which have to agree after each command.
 * Every test starts its own `Harness`, so no choice carries over from one to the next.
 */
#include <gtest/gtest.h>

#include "schedule_fixture.h"

namespace zuno::test {
namespace {

TEST(Interval, EachCommandShowsItsChoiceThreeWays) {
  struct Case {
    MenuItem frmZUNO::*item;
    const char* caption;
    int minutes;
  };
  const Case cases[] = {{&frmZUNO::mnuNothing, "Nothing", -1}, {&frmZUNO::mnu0Min, "1hour", 60},
                        {&frmZUNO::mnu1Min, "1min", 1},        {&frmZUNO::mnu2Min, "2min", 2},
                        {&frmZUNO::mnu5Min, "5min", 5},        {&frmZUNO::mnu10Min, "10min", 10},
                        {&frmZUNO::mnu15Min, "15min", 15},     {&frmZUNO::mnu30Min, "30min", 30}};
  Harness h;
  h.Start();
  for (const Case& c : cases) {
    (h.frm.*c.item).click();
    EXPECT_EQ(h.frm.announceMinutes, c.minutes);
    EXPECT_EQ(h.frm.lblTimeInterval.Caption(), std::string("Time Interval  ") + c.caption);
    EXPECT_EQ(h.frm.cmbTimeInt.Text(), c.caption);
    // Comparing member pointers lets one loop check both that the clicked item is marked and that
    // the previous mark is gone.
    for (const Case& other : cases) EXPECT_EQ((h.frm.*other.item).Checked(), other.item == c.item) << other.caption;
  }
}

TEST(Interval, StartsWithNoChoiceAndTheDesignTexts) {
  Harness h;
  h.Start();
  EXPECT_EQ(h.frm.announceMinutes, -1);
  EXPECT_EQ(h.frm.lblTimeInterval.Caption(), "Time Interval  1min");
  EXPECT_EQ(h.frm.cmbTimeInt.Text(), "Combo1");
  for (MenuItem* m : h.frm.mnuTimeAnounce.items) EXPECT_FALSE(m->Checked()) << m->Caption();
}

TEST(Interval, TheListRunsTheMatchingCommandAndOtherTextMeansNothing) {
  Harness h;
  h.Start();
  h.frm.cmbTimeInt.UserPicked(6);  // "15min"
  EXPECT_EQ(h.frm.announceMinutes, 15);
  EXPECT_TRUE(h.frm.mnu15Min.Checked());
  for (const char* typed : {"5mi", "1Min", "", "60"}) {
    // Back to 15min each round, so that Nothing has to come from the typed text and not from the
    // round before.
    h.frm.mnu15Min.click();
    h.frm.cmbTimeInt.UserTyped(typed);
    EXPECT_EQ(h.frm.cmbTimeInt.Text(), "Nothing") << typed;
    EXPECT_EQ(h.frm.announceMinutes, -1);
    EXPECT_TRUE(h.frm.mnuNothing.Checked());
  }
  h.frm.cmbTimeInt.UserTyped("1hour");  // a whole valid text at once
  EXPECT_EQ(h.frm.announceMinutes, 60);
  EXPECT_TRUE(h.frm.mnu0Min.Checked());
}

TEST(Interval, ChoosingTheSameAgainChangesNothingVisible) {
  Harness h;
  h.Start();
  h.frm.mnu5Min.click();
  int changes = 0;
  const int id = h.frm.Subscribe([&](const Control&) { ++changes; });
  h.frm.mnu5Min.click();
  // Counted from 0, entry 4 is "5min", the interval already set.
  h.frm.cmbTimeInt.UserPicked(4);
  EXPECT_EQ(changes, 0);
  h.frm.Unsubscribe(id);
}

TEST(Interval, TitleAndLabelClicksDoNothing) {
  Harness h;
  h.Start();
  h.frm.mnu10Min.click();
  h.frm.mnuTimeAnounce.click();
  h.frm.lblTimeInterval.click();
  EXPECT_EQ(h.frm.announceMinutes, 10);
  EXPECT_EQ(h.frm.lblTimeInterval.Caption(), "Time Interval  10min");
}

}  // namespace
}  // namespace zuno::test
