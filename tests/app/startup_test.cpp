/*
 * Drives the program's start-up, menus and design values through a harness with a settable clock,
 * scripted message boxes, counted timers and two forms. The clock and any expected box must be set
 * before Start(), because the greeting is raised inside it. Menu actions and timers are exercised
 * after Start(), while the Design tests leave it out and read the values the controls hold from
 * construction.
 */
#include <gtest/gtest.h>

#include "core/faces/faces.h"

#include "harness.h"

namespace zuno::test {
namespace {

TEST(StartUp, BirthdayGreetingComesBeforeAnythingElseOn23January) {
  Harness h;
  h.clock.Set(2027, 1, 23, 7, 0, 0);
  bool sawEarlyState = false;
  // The callback runs while the greeting is still open, in the middle of Start(). The three values
  // it reads are those from before start-up's own work: afterwards announceMinutes is -1, each
  // type box lists six entries and the window is 2800 wide. Moving any of that work ahead of the
  // greeting turns the flag false.
  h.boxes.Expect(kAnswerOk, [&] {
    // Nothing after the greeting has run yet.
    sawEarlyState = h.frm.announceMinutes == 0 &&
                    h.lanSet.Combo1[0].ListCount() == 0 && h.frm.window.Width() == 7920;
  });
  h.Start();
  // Must be an ASSERT, since the next line indexes the first box and an empty list has none.
  ASSERT_EQ(h.boxes.shown.size(), 1u);
  const MessageBox& box = h.boxes.shown[0];
  EXPECT_EQ(box.text, "It is Vobbi's birthday, today.");
  EXPECT_EQ(box.title, "ZUNO ver 1.04");
  EXPECT_EQ(box.icon, BoxIcon::Information);
  EXPECT_EQ(box.buttons, BoxButtons::Ok);
  EXPECT_TRUE(sawEarlyState);
}

TEST(StartUp, NoGreetingOnOtherDays) {
  // The cases are the day after, the day before, the same day in another month, and the year's
  // end, so a check on the day or the month alone would be caught.
  for (auto [month, day] : {std::pair{1, 24}, {1, 22}, {2, 23}, {12, 31}}) {
    Harness h;  // an unexpected box fails the test
    h.clock.Set(2027, month, day, 7, 0, 0);
    h.Start();
    EXPECT_TRUE(h.boxes.shown.empty()) << month << "/" << day;
  }
}

TEST(StartUp, SetsStateFieldsAndWindowGeometry) {
  Harness h;
  h.Start();
  EXPECT_EQ(h.frm.twoPi, 6.283184f);
  // Start-up moves this from 0 to -1, so the value also tells whether Start() got this far.
  EXPECT_EQ(h.frm.announceMinutes, -1);
  EXPECT_EQ(h.frm.alarmRings, 0);
  EXPECT_EQ(h.frm.window.Width(), 2800);
  EXPECT_EQ(h.frm.window.Height(), 2700);
  const Frame& f = h.frm.fraAlarmSet;
  EXPECT_EQ(std::tuple(f.Left(), f.Top(), f.Width(), f.Height()), std::tuple(0, 0, 2800, 2700));
  EXPECT_FALSE(f.Visible());
  EXPECT_TRUE(h.frm.curFolder.empty());
}

TEST(StartUp, EveryTypeBoxListsTheSixSpeechTypesInOrder) {
  Harness h;
  h.Start();
  const std::vector<std::string> expected = {"Ja", "En", "Th", "Da", "It", "Ge"};
  for (int i = 0; i < kSlotCount; ++i) {
    EXPECT_EQ(h.lanSet.Combo1[i].List(), expected) << "slot " << i;
    // Filling the list must still leave each box showing its own slot's type, taken from the same
    // table the program uses.
    EXPECT_EQ(h.lanSet.Combo1[i].Text(), std::string(kSlots[static_cast<size_t>(i)].type));
  }
}

// The digital label shows although its menu item is unchecked, so the check marks cannot be used
// to tell which face is visible after start-up.
TEST(StartUp, DigitalFaceShowsWithNeitherFaceChecked) {
  Harness h;
  h.Start();
  EXPECT_TRUE(h.frm.lblTime.Visible());
  EXPECT_FALSE(h.frm.Picture1.Visible());
  EXPECT_FALSE(h.frm.mnuDigital.Checked());
  EXPECT_FALSE(h.frm.mnuAnalog.Checked());
}

TEST(StartUp, TimersRunAfterStartUp) {
  Harness h;
  h.Start();
  EXPECT_TRUE(h.frm.Timer1.Enabled());
  EXPECT_TRUE(h.frm.Timer2.Enabled());
  EXPECT_FALSE(h.frm.tmrAlarmInt.Enabled());
  EXPECT_FALSE(h.frm.tmrTest.Enabled());
  std::string order;
  // Wraps both tick handlers to record their order. The init-capture takes the present handler
  // before the assignment replaces it, and the wrapper calls it, so the program's own work still
  // runs. This has to come after Start(), or there might be no handler yet to wrap.
  for (auto [timer, mark] : {std::pair{&h.frm.Timer1, 'd'}, std::pair{&h.frm.Timer2, 's'}})
    timer->tick = [&order, mark, was = timer->tick] {
      order += mark;
      was();
    };
  // Three seconds give three ticks for each timer, six marks in all, and the strict alternation
  // shows that the display timer comes first within each second.
  h.RunFor(3000);
  // Once a second each, the display ahead of the second tick.
  EXPECT_EQ(h.timers->Ticks(h.frm.Timer1), 3);
  EXPECT_EQ(h.timers->Ticks(h.frm.Timer2), 3);
  EXPECT_EQ(order, "dsdsds");
  EXPECT_EQ(h.frm.Timer1.SecondPhaseMs(), kDisplayTickPhaseMs);
  // Equal phases are accepted here; the order string above is what proves which one fires first.
  EXPECT_LE(h.frm.Timer1.SecondPhaseMs(), h.frm.Timer2.SecondPhaseMs());
}

TEST(FileMenu, InfoBoxHasTitleIconAndThreeLines) {
  Harness h;
  h.Start();
  h.boxes.Expect(kAnswerOk);
  h.frm.mnuInfo.click();
  ASSERT_EQ(h.boxes.shown.size(), 1u);
  const MessageBox& box = h.boxes.shown[0];
  EXPECT_EQ(box.title, "ZUNO ver 1.05");
  EXPECT_EQ(box.icon, BoxIcon::Information);
  EXPECT_EQ(box.buttons, BoxButtons::Ok);
  // Three lines need two separators, and these are bare carriage returns with no line feed.
  EXPECT_EQ(std::count(box.text.begin(), box.text.end(), '\r'), 2);
  EXPECT_EQ(box.text.find('\n'), std::string::npos);
  EXPECT_FALSE(h.z.Ended());
}

TEST(FileMenu, EndAndCloseBoxEndAtOnceAndStopTheTimers) {
  // Both ways out must have the same effect, so each gets a fresh harness and the same checks.
  for (bool viaCloseBox : {false, true}) {
    Harness h;
    h.Start();
    if (viaCloseBox)
      h.frm.window.close();
    else
      h.frm.mnuEnd.click();
    EXPECT_TRUE(h.z.Ended());
    EXPECT_FALSE(h.frm.Timer1.Enabled());
    EXPECT_FALSE(h.frm.Timer2.Enabled());
    EXPECT_FALSE(h.frm.window.Visible());
    // The count is taken after the end and compared five seconds later, which shows that no tick
    // slips through once the timers are disabled.
    const long ticks = h.timers->Ticks(h.frm.Timer1);
    h.RunFor(5000);
    EXPECT_EQ(h.timers->Ticks(h.frm.Timer1), ticks);
    EXPECT_TRUE(h.boxes.shown.empty());
  }
}

TEST(Design, MenuBarHoldsEveryItemInOrder) {
  Harness h;
  // Collects the captions of one menu level only; submenus are checked by separate calls below.
  auto captions = [](const MenuItem& m) {
    std::vector<std::string> v;
    for (const MenuItem* i : m.items) v.push_back(i->Caption());
    return v;
  };
  ASSERT_EQ(h.frm.menuBar.size(), 3u);
  EXPECT_EQ(h.frm.menuBar[0]->Caption(), "File");
  EXPECT_EQ(h.frm.menuBar[1]->Caption(), "Language");
  EXPECT_EQ(h.frm.menuBar[2]->Caption(), "Setting");
  EXPECT_EQ(captions(h.frm.mnuFile),
            (std::vector<std::string>{"Language Set", "Save Setting", "Info.", "-", "End(Save Setting)", "End"}));
  std::vector<std::string> lang;
  for (const auto& s : kSlots) lang.emplace_back(s.slotName);
  lang.push_back("-");
  lang.push_back("Random");
  EXPECT_EQ(captions(h.frm.mnuLanguage), lang);
  // The captions come from the slot table, so this also pins which control stands at index 13.
  EXPECT_EQ(h.frm.mnuLanguage.items[13]->Name(), "mnuUser05");
  EXPECT_TRUE(h.frm.SlotItem(0).Checked());
  EXPECT_EQ(captions(h.frm.mnuSetting),
            (std::vector<std::string>{"Time Announce Interval", "Quiet Hours", "Chime", "Alarm", "Test", "Type", "Volume"}));
  EXPECT_EQ(captions(h.frm.mnuTimeAnounce),
            (std::vector<std::string>{"Nothing", "1hour", "1min", "2min", "5min", "10min", "15min", "30min"}));
  EXPECT_EQ(captions(h.frm.mnuAlamSet), (std::vector<std::string>{"AlarmON", "Time", "Snooze", "Stop Snooze"}));
  EXPECT_EQ(captions(h.frm.mnuSnooze), (std::vector<std::string>{"Off", "5min", "10min", "15min", "30min"}));
  EXPECT_EQ(captions(h.frm.mnuQuiet),
            (std::vector<std::string>{"Off", "22:00-07:00", "23:00-06:00", "21:00-08:00", "Custom..."}));
  EXPECT_EQ(captions(h.frm.mnuVolume),
            (std::vector<std::string>{"100%", "90%", "80%", "70%", "60%", "50%", "40%", "30%", "20%", "10%"}));
  EXPECT_EQ(captions(h.frm.mnuTest), (std::vector<std::string>{"Hour", "Hour(Cont)", "Min", "Min(Cont)"}));
  EXPECT_EQ(captions(h.frm.mnuType), (std::vector<std::string>{"Analog", "Digital"}));
}

TEST(Design, HiddenControlsAndDesignValues) {
  Harness h;
  // Start() is not called here, so these are hidden by design and not by start-up code.
  for (const Placed* c : std::initializer_list<const Placed*>{
           &h.frm.Picture1, &h.frm.fraAlarmSet, &h.frm.cmdAlarmStop, &h.frm.cmdAlarmTest, &h.frm.cmdTest,
           &h.frm.cmdOpen, &h.frm.mmctlWavFile})
    EXPECT_FALSE(c->Visible()) << c->Name();
  EXPECT_TRUE(h.frm.cmdStopTest.Visible());
  EXPECT_EQ(h.frm.cmdStopTest.Left(), 4560);
  EXPECT_EQ(h.frm.window.Caption(), "ZUNO 1.05");
  EXPECT_TRUE(h.frm.cmdNowTime.IsDefault());
  EXPECT_EQ(h.frm.cmbTimeInt.Text(), "Combo1");
  EXPECT_EQ(h.frm.cmbTimeInt.ListCount(), 8);
  EXPECT_EQ(h.frm.lblTimeInterval.Caption(), "Time Interval  1min");
  EXPECT_EQ(h.frm.txtAlarmTime.Text(), "8:00");
  EXPECT_EQ(h.frm.cmdAlarmCancel.Caption(), "Cencel");
  EXPECT_EQ(h.frm.fraAlarmSet.Caption(), "24hors Style");
  EXPECT_EQ(h.frm.lblAlarmTime.Caption(), "alarm OFF");
  EXPECT_EQ(h.frm.tmrTest.Interval(), 1);
  EXPECT_EQ(h.frm.txtAlarmTime.container, &h.frm.fraAlarmSet);
  EXPECT_EQ(h.frm.Shape2[3].container, &h.frm.Picture1);
  // The dialog exists, hidden, with its design texts.
  EXPECT_FALSE(h.lanSet.window.Visible());
  EXPECT_EQ(h.lanSet.chkLangSet[28].Caption(), "Us20");
  EXPECT_EQ(h.lanSet.txtLanFolder[8].Text(), "Italian");
  EXPECT_EQ(h.lanSet.txtLanFolder[9].Text(), "");
  EXPECT_EQ(h.lanSet.Combo1[11].Text(), "Th");
  EXPECT_EQ(h.lanSet.Combo1[3].Text(), "En");
  EXPECT_EQ(h.lanSet.chkLangSet[19].Left(), 4920);
  // Rows are 240 apart from a first top of 720: row 9 gives 2880 here, and row 8 gives the 2640
  // expected of the folder box below.
  EXPECT_EQ(h.lanSet.Combo1[18].Top(), 720 + 240 * 9);
  EXPECT_EQ(h.lanSet.txtLanFolder[8].Top(), 2640);
}

}  // namespace
}  // namespace zuno::test
