/*
 * Drives the four voice test commands of the form in virtual time and checks what is asked, what
 * is spoken and what state is left. mnuMin and mnuHour do their work within the click, so box
 * answers must be scripted beforehand. mnuMinCont and mnuHourCont step on tmrTest every 300 ms, so
 * their tests must let time pass with RunFor. The clips are then read from the player, in the
 * order spoken.
 */
#include <gtest/gtest.h>

#include <set>

#include "harness.h"

namespace zuno::test {
namespace {

using Names = std::vector<std::string>;

// Starts the form with slot User01 selected, speaking from folder V as the given speech type.
struct VoiceTestFixture {
  explicit VoiceTestFixture(const std::string& type = "Ja") {
    h.StartWith("*Us01oN" + type + "\r\nV\r\n*Language\r\nUser01\r\n");
    // An afternoon time: the PM label expected after the continuous minutes test depends on it.
    h.clock.SetTime(15, 40, 0);
  }
  Names Clips() {
    Names v;
    // Strips the folder and the four characters of ".wav": "V\05m.wav" has 9 characters with the
    // backslash at 1, so 9 - 1 - 5 = 3 are kept, "05m".
    for (auto& p : h.player.Take()) v.push_back(p.substr(p.find('\\') + 1, p.size() - p.find('\\') - 5));
    return v;
  }
  Names BoxTexts() {
    Names v;
    for (auto& b : h.boxes.shown) v.push_back(b.text);
    return v;
  }
  Harness h;
};

TEST(MinuteTest, OffersMinutesOneToFiftyNineAndSpeaksWithoutTheHour) {
  VoiceTestFixture t;
  // The three minutes answered Yes cover the ways a minute is spoken: 5 is one clip, 10 is the ten
  // plus 00m, and 21 is 20 plus 01m.
  for (int m = 1; m <= 59; ++m) t.h.boxes.Expect(m == 10 || m == 5 || m == 21 ? kAnswerYes : kAnswerNo);
  t.h.frm.mnuMin.click();
  Names expected;
  for (int m = 1; m <= 59; ++m) expected.push_back("hh:" + std::string(m < 10 ? "0" : "") + std::to_string(m));
  EXPECT_EQ(t.BoxTexts(), expected);
  const MessageBox& box = t.h.boxes.shown[0];
  EXPECT_EQ(box.title, "Test");
  EXPECT_EQ(box.buttons, BoxButtons::YesNoCancel);
  EXPECT_EQ(box.defaultAnswer, kAnswerYes);
  EXPECT_EQ(box.icon, BoxIcon::None);
  EXPECT_EQ(t.Clips(), (Names{"05m", "10", "00m", "20", "01m"}));
  EXPECT_EQ(t.h.frm.hourWav, "TEST");
  EXPECT_EQ(t.h.frm.lblAMPM.Caption(), "Test");
  EXPECT_TRUE(t.h.frm.Timer2.Enabled());
  EXPECT_TRUE(t.h.frm.cmdNowTime.Visible());
}

TEST(MinuteTest, CancelAtMinuteFiveEndsItAndRestoresTheFolder) {
  VoiceTestFixture t;
  for (int m = 1; m <= 4; ++m) t.h.boxes.Expect(kAnswerYes);
  bool paused = false, buttonHidden = false;
  // The paused timer and hidden button can only be seen while a box is up, because both are back
  // once the click returns.
  t.h.boxes.Expect(kAnswerCancel, [&] {
    paused = !t.h.frm.Timer2.Enabled();
    buttonHidden = !t.h.frm.cmdNowTime.Visible();
  });
  t.h.frm.mnuMin.click();
  EXPECT_EQ(t.h.boxes.shown.size(), 5u);
  EXPECT_EQ(t.Clips(), (Names{"01m", "02m", "03m", "04m"}));
  EXPECT_TRUE(paused);
  EXPECT_TRUE(buttonHidden);
  EXPECT_EQ(t.h.frm.curFolder, "V");
  EXPECT_EQ(t.h.frm.testAnswer, kAnswerCancel);
  EXPECT_TRUE(t.h.frm.Timer2.Enabled());
  t.h.RunFor(1000);  // the second tick runs again
  EXPECT_GT(t.h.timers->Ticks(t.h.frm.Timer2), 0);
}

TEST(HourTest, AsksTwentyFourTimesAndSpeaksMorningThenAfternoon) {
  VoiceTestFixture t("Th");
  t.h.boxes.AnswerAll(kAnswerYes);
  t.h.frm.mnuHour.click();
  Names texts, clips;
  for (int i = 0; i < 24; ++i) {
    // Hour 0 becomes 12 and hour 13 becomes 1, giving "12:00" with 12hAM and "01:00" with 01hPM.
    const int h12 = i % 12 == 0 ? 12 : i % 12;
    texts.push_back((h12 < 10 ? "0" : "") + std::to_string(h12) + ":00");
    clips.push_back(texts.back().substr(0, 2) + (i < 12 ? "hAM" : "hPM"));
  }
  EXPECT_EQ(t.BoxTexts(), texts);
  EXPECT_EQ(t.h.boxes.shown[0].title, "Time Test");
  EXPECT_EQ(t.Clips(), clips);
}

TEST(HourTest, ThaiSpeaksTheTestHalfEvenWhenTheDisplayTickRanDuringTheBox) {
  VoiceTestFixture t("Th");
  // The clock must be in the other half of the day from tested hour 13: if the half came from the
  // display, the clip would be 01hAM.
  t.h.clock.SetTime(9, 0, 0);  // morning now
  t.h.RunFor(100);
  for (int i = 0; i < 24; ++i)
    t.h.boxes.Expect(i == 13 ? kAnswerYes : (i < 13 ? kAnswerNo : kAnswerCancel), [&] {
      t.h.clock.Advance(250);
      t.h.timers->RunDue();  // the display tick rewrites the labels meanwhile
    });
  t.h.frm.mnuHour.click();
  EXPECT_EQ(t.Clips(), Names{"01hPM"});
}

TEST(HourTest, JapaneseHourThirteenPlaysOnlyItsHourClip) {
  VoiceTestFixture t("Ja");
  // Hours 0 to 12 are declined, 13 is spoken and 14 is cancelled, so the answers after that stay
  // unused.
  for (int i = 0; i < 24; ++i) t.h.boxes.Expect(i == 13 ? kAnswerYes : (i < 13 ? kAnswerNo : kAnswerCancel));
  t.h.frm.mnuHour.click();
  EXPECT_EQ(t.Clips(), Names{"01h"});
  EXPECT_EQ(t.h.boxes.shown.size(), 15u);  // Cancel at hour 14 ends it
}

TEST(ContinuousTest, MinutesSpeakSixtyTimesThenEverythingIsRestored) {
  VoiceTestFixture t("Ja");
  t.h.frm.mnuMinCont.click();
  EXPECT_TRUE(t.h.frm.cmdStopTest.Visible());
  EXPECT_EQ(t.h.frm.cmdStopTest.Left(), 0);
  EXPECT_EQ(t.h.frm.cmdStopTest.Top(), 960);
  EXPECT_FALSE(t.h.frm.Timer1.Enabled());
  EXPECT_FALSE(t.h.frm.Timer2.Enabled());
  EXPECT_FALSE(t.h.frm.cmdNowTime.Visible());
  EXPECT_EQ(t.h.frm.tmrTest.Interval(), 300);
  Names shown;
  // Notes the caption at the moment each clip starts. Minute 0 is silent, so the first one noted
  // is minute 1.
  t.h.player.onPlay = [&](const std::string&) { shown.push_back(t.h.frm.lblTime.Caption()); };
  t.h.RunFor(300 * 60);
  EXPECT_EQ(t.h.frm.testStep, 60);
  EXPECT_TRUE(t.h.frm.tmrTest.Enabled());  // the 61st tick ends it
  t.h.RunFor(300);
  EXPECT_FALSE(t.h.frm.tmrTest.Enabled());
  EXPECT_FALSE(t.h.frm.cmdStopTest.Visible());
  EXPECT_TRUE(t.h.frm.Timer1.Enabled());
  EXPECT_TRUE(t.h.frm.Timer2.Enabled());
  EXPECT_TRUE(t.h.frm.cmdNowTime.Visible());
  const Names clips = t.Clips();
  // Minute 0 speaks nothing, 5 only 05m, 10 "10, 00m".
  EXPECT_EQ(clips[0], "01m");
  EXPECT_EQ(clips[4], "05m");
  EXPECT_EQ(clips[9], "10");
  // Minutes 1 to 9 fill places 0 to 8 with one clip each; minute 10 then takes places 9 and 10.
  EXPECT_EQ(clips[10], "00m");
  EXPECT_EQ(shown[0], "hh:01");
  t.h.RunFor(1000);  // the display tick's next turn of the second
  EXPECT_EQ(t.h.frm.lblAMPM.Caption(), "PM");  // the display is live again
}

TEST(ContinuousTest, HoursSpeakTwentyFourTimes) {
  VoiceTestFixture t("Ja");
  t.h.frm.mnuHourCont.click();
  // Twenty-four steps speak, and one more tick is needed to end the test and switch tmrTest off.
  t.h.RunFor(300 * 25);
  const Names clips = t.Clips();
  ASSERT_EQ(clips.size(), 24u);
  EXPECT_EQ(clips[0], "12h");
  EXPECT_EQ(clips[13], "01h");
  EXPECT_FALSE(t.h.frm.tmrTest.Enabled());
}

TEST(ContinuousTest, StopEndsItAtTheNextTick) {
  VoiceTestFixture t("Ja");
  // Clips longer than the 300 ms step, so one can still be playing when Stop is clicked.
  t.h.player.defaultLengthMs = 500;
  t.h.frm.mnuHourCont.click();
  t.h.RunFor(300 * 3 + 100);  // three steps under way or done
  const int spoken = static_cast<int>(t.h.player.opened.size());
  t.h.frm.cmdStopTest.click();
  EXPECT_FALSE(t.h.frm.cmdStopTest.Visible());
  t.h.RunFor(1000);
  // The count was taken just before the click, so equality after another second shows that no
  // further clip was started.
  EXPECT_EQ(static_cast<int>(t.h.player.opened.size()), spoken);
  EXPECT_FALSE(t.h.frm.tmrTest.Enabled());
  EXPECT_TRUE(t.h.frm.Timer2.Enabled());
  EXPECT_TRUE(t.h.frm.cmdNowTime.Visible());
  EXPECT_EQ(t.h.frm.cmdStopTest.Left(), 0);  // it stays where the test put it
}

TEST(HourTest, AfterAContinuousTestSpeaksHourZeroWithoutAskingAndEnds) {
  VoiceTestFixture t("Ja");
  t.h.frm.mnuHourCont.click();
  t.h.RunFor(300 * 25);
  // Drops the clips of the continuous run, so that only those of the next click are compared.
  t.h.player.Take();
  t.h.frm.mnuHour.click();  // an unexpected box would fail the test
  EXPECT_EQ(t.Clips(), Names{"12h"});
}

TEST(HourTest, DuringAContinuousTestSpeaksAllHoursWithoutAsking) {
  VoiceTestFixture t("Ja");
  t.h.frm.mnuMinCont.click();
  // No time is run between the two clicks, so the 24 clips come from the hour test and not from
  // ticks of the minute test.
  t.h.frm.mnuHour.click();
  EXPECT_EQ(t.Clips().size(), 24u);
  EXPECT_TRUE(t.h.boxes.shown.empty());
}

TEST(RandomLanguage, OneShotKeepsOneLanguageContinuousMayChangeIt) {
  Harness h;
  // Three enabled slots with folders A, B and C; with User00 selected the form reports its folder
  // as Random.
  h.StartWith("*JapaoNJa\r\nA\r\n*EngloNJa\r\nB\r\n*GermoNJa\r\nC\r\n*Language\r\nUser00\r\n");
  ASSERT_EQ(h.frm.curFolder, "Random");
  h.boxes.AnswerAll(kAnswerYes);
  h.frm.mnuMin.click();
  std::set<std::string> folders;
  for (auto& p : h.player.Take()) folders.insert(p.substr(0, p.find('\\')));
  // One folder for the whole run shows that the language was drawn once, not per minute.
  EXPECT_EQ(folders.size(), 1u);
  EXPECT_EQ(h.frm.curFolder, "Random");
  h.frm.mnuMinCont.click();
  h.RunFor(300 * 61);
  folders.clear();
  for (auto& p : h.player.Take()) folders.insert(p.substr(0, p.find('\\')));
  // All three folders must turn up within one run of 60 steps, so the language does change between
  // steps.
  EXPECT_EQ(folders, (std::set<std::string>{"A", "B", "C"}));
  EXPECT_EQ(h.frm.curFolder, "Random");
}

TEST(ContinuousTest, RestartingStartsTheCountAgainWithTheNewLimit) {
  VoiceTestFixture t("Ja");
  t.h.frm.mnuMinCont.click();
  // Ten ticks move the step away from 0; without them the check for 0 below would prove nothing.
  t.h.RunFor(300 * 10);
  t.h.frm.mnuHourCont.click();
  EXPECT_EQ(t.h.frm.testStep, 0);
  EXPECT_EQ(t.h.frm.testLimit, 24);
}

}  // namespace
}  // namespace zuno::test
