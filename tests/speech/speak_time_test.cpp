/*
 * Checks what the Time and AlarmTime buttons speak, in which order, and what state they leave on
 * the form. A speaking settles the folder (drawing one if it is Random), finds the speech type
 * through the slot captions, and opens and plays one clip after another on the fake player. The
 * folder and type stay on the form between clicks, so several tests speak twice to see what
 * carries over. The player's list of opened clips grows until Take empties it, which is why
 * expected lists cover only the clicks since the last Take.
 */
#include <gtest/gtest.h>

#include <map>

#include "speech_fixture.h"

namespace zuno::test {
namespace {

using Clips = std::vector<std::string>;

TEST(TimeCommand, JapaneseRulesAtSampleTimes) {
  struct Case {
    int hour, minute;
    Clips clips;
  };
  // 8:35 splits into 08h, 30 and 05m. A zero tens digit is left out (8:05 is 08h, 05m), while a
  // bare ten keeps its units clip (8:10 ends in 00m). Hours run on twelve: 0 and 12 both give 12h,
  // and 23 gives 11h.
  const Case cases[] = {
      {8, 0, {"08h"}},         {8, 5, {"08h", "05m"}},        {8, 10, {"08h", "10", "00m"}},
      {8, 35, {"08h", "30", "05m"}}, {0, 0, {"12h"}},         {12, 0, {"12h"}},
      {23, 59, {"11h", "50", "09m"}},
  };
  for (const Case& c : cases) {
    SpeechFixture s("Ja");
    EXPECT_EQ(s.SayAt(c.hour, c.minute), c.clips) << c.hour << ":" << c.minute;
  }
}

TEST(TimeCommand, BuildsPathsFromTheFolderWithBackslashes) {
  SpeechFixture s("Ja", "Japanese", 1);
  s.h.clock.SetTime(8, 35, 0);
  s.h.frm.cmdNowTime.click();
  EXPECT_EQ(s.h.player.Take(), (Clips{"Japanese\\08h.wav", "Japanese\\30.wav", "Japanese\\05m.wav"}));
  EXPECT_EQ(s.h.frm.speakText, "AM 08:35:00");
  EXPECT_EQ(s.h.frm.hourDigits, "08");
  EXPECT_EQ(s.h.frm.min10Digit, "3");
  EXPECT_EQ(s.h.frm.min01Digit, "5");
  EXPECT_EQ(s.h.frm.curType, "Ja");
}

// The player hears where each utterance begins: a server that gave up is
// asked again from there, never in the middle of one.
TEST(TimeCommand, EachSpeakingBeginsOneUtteranceBeforeItsClips) {
  SpeechFixture s("Ja", "Japanese", 1);
  s.h.clock.SetTime(8, 35, 0);
  s.h.frm.cmdNowTime.click();
  s.h.frm.cmdNowTime.click();
  s.h.frm.txtAlarmTime.SetText("7:10");
  s.h.frm.cmdAlarmTime.click();
  // Both 8:35 and 7:10 take three clips, so the utterances begin after 0, 3 and 6 opened clips.
  // Take must not be called in between: it empties the list these counts are measured on.
  EXPECT_EQ(s.h.player.utteranceStarts, (std::vector<std::size_t>{0, 3, 6}));
  EXPECT_EQ(s.h.player.opened.size(), 9u);
}

// Nothing heard (no sound server): the Time button's tooltip and
// description say why after any speaking, until an utterance is heard.
TEST(TimeCommand, AnUtteranceNotHeardSaysWhyOnTheTimeButtonUntilOneIs) {
  SpeechFixture s("Ja", "Japanese", 1);
  const Button& time = s.h.frm.cmdNowTime;
  ASSERT_EQ(time.ToolTipText(), "");
  ASSERT_EQ(time.AccessibleDescription(), "Speaks the time now");
  const std::string why = "cannot reach the sound server: Connection refused";
  // The unary plus turns each lambda into a plain function pointer, giving the braced list the
  // single element type that auto needs.
  for (auto speak : {+[](SpeechFixture& f) { f.h.frm.cmdNowTime.click(); },
                     +[](SpeechFixture& f) {
                       f.h.frm.txtAlarmTime.SetText("7:10");
                       f.h.frm.cmdAlarmTime.click();
                     }}) {
    s.h.player.problem = why;
    speak(s);
    EXPECT_EQ(time.ToolTipText(), "No sound: " + why);
    EXPECT_EQ(time.AccessibleDescription(), "Speaks the time now. No sound: " + why);
    s.h.player.problem.clear();
    speak(s);
    EXPECT_EQ(time.ToolTipText(), "");
    EXPECT_EQ(time.AccessibleDescription(), "Speaks the time now");
  }
}

TEST(TimeCommand, UnknownOrEmptyTypeSpeaksByTheJapaneseRules) {
  // Matching is exact, case included. The closing 00m tells the rules apart: by the En rules 8:10
  // would stop after 08h, 10.
  for (const char* type : {"", "ja", "EN", "Xx", "Japanese"}) {
    SpeechFixture s(type);
    EXPECT_EQ(s.SayAt(8, 10), (Clips{"08h", "10", "00m"})) << "type '" << type << "'";
  }
}

TEST(TimeCommand, TypeComesFromTheFirstMatchingCaptionInSearchOrder) {
  struct Case {
    std::vector<std::pair<int, const char*>> slots;  // slot, type: all captioned "Same"
    const char* expectedType;
  };
  // German (3) loses to Korean (4), Spanish (7) and Italian (8); Programer wins.
  const Case cases[] = {
      {{{3, "Ge"}, {4, "Da"}}, "Da"}, {{{3, "Ge"}, {7, "It"}}, "It"},
      {{{3, "Ge"}, {8, "Th"}}, "Th"}, {{{3, "Ge"}, {5, "En"}}, "Ge"},
      {{{28, "En"}, {0, "It"}}, "It"}, {{{9, "Da"}, {28, "En"}}, "Da"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.Start();
    for (auto [slot, type] : c.slots) {
      h.frm.SlotItem(slot).SetCaption("Same");
      h.lanSet.Combo1[slot].SetText(type);
      h.frm.SlotItem(slot).SetVisible(false);  // disabled slots take part too
    }
    h.frm.curFolder = "Same";
    h.frm.cmdNowTime.click();
    // The slots of a case share a caption but not a type, so the type found tells which slot won.
    EXPECT_EQ(h.frm.curType, c.expectedType);
  }
}

TEST(TimeCommand, NoMatchingCaptionKeepsThePreviousType) {
  SpeechFixture s("En");
  s.SayAt(8, 0);
  ASSERT_EQ(s.h.frm.curType, "En");
  // No slot is captioned Typed, so the lookup leaves curType at En, and the oclock clip shows
  // those rules still apply.
  s.h.frm.curFolder = "Typed";
  EXPECT_EQ(s.SayAt(8, 0), (Clips{"08h", "oclock"}));
  EXPECT_EQ(s.h.frm.curType, "En");
  // No language selected: paths begin with the separator.
  s.h.frm.curFolder = "";
  // SayAt is avoided here: with an empty folder, Short would strip the leading backslash that this
  // check is about.
  s.h.clock.SetTime(8, 0, 0);
  s.h.frm.cmdNowTime.click();
  EXPECT_EQ(s.h.player.Take(), (Clips{"\\08h.wav", "\\oclock.wav"}));
}

TEST(TimeCommand, ButtonIsHiddenWhileSpeaking) {
  SpeechFixture s("Ja");
  std::vector<bool> shown;
  // onPlay runs inside Play, so visibility is sampled once for each of the three clips of 8:10.
  s.h.player.onPlay = [&](const std::string&) { shown.push_back(s.h.frm.cmdNowTime.Visible()); };
  s.SayAt(8, 10);
  EXPECT_EQ(shown, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(s.h.frm.cmdNowTime.Visible());
}

TEST(TimeCommand, EveryClipIsOpenedPlayedStoppedAndClosed) {
  SpeechFixture s("Ja");
  s.h.player.unplayable = {"V\\10.wav"};  // missing: skipped, speaking goes on
  EXPECT_EQ(s.SayAt(8, 10), (Clips{"08h", "10", "00m"}));
  // Three clips are asked for but one fails to open, and it gets no play, stop or close of its
  // own.
  EXPECT_EQ(s.h.player.plays, 2);
  EXPECT_EQ(s.h.player.stops, 2);
  EXPECT_EQ(s.h.player.closes, 2);
  EXPECT_EQ(s.h.frm.mmctlWavFile.Mode(), kModeNotOpen);
  EXPECT_EQ(s.h.frm.mmctlWavFile.FileName(), "V\\00m.wav");
}

TEST(TimeCommand, SpeaksEachClipToItsEndBeforeTheNext) {
  SpeechFixture s("Ja");
  s.h.player.defaultLengthMs = 700;
  s.h.clock.SetTime(8, 35, 0);
  const std::int64_t t0 = s.h.clock.Ms();
  s.h.frm.cmdNowTime.click();
  // Play moves the virtual clock on by the clip's 700 ms, so these times also show that nothing is
  // waited between clips.
  EXPECT_EQ(s.h.player.openedAtMs, (std::vector<std::int64_t>{t0, t0 + 700, t0 + 1400}));
}

TEST(TimeCommand, TheHourIsSpokenAgainAfterATestLeftTheSentinel) {
  SpeechFixture s("Ja");
  s.SayMinuteWithSentinel(5);
  EXPECT_EQ(s.h.frm.hourWav, kNoHourClip);
  // The sentinel stays in hourWav after the test, so a new speaking has to build the hour path
  // afresh.
  EXPECT_EQ(s.SayAt(8, 5), (Clips{"08h", "05m"}));
}

// Fills the language list with three folders and Random last, and selects Random. The list length
// counts Random too, so n is 4 in the choice formula.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.Start();
    h.frm.cmbLanguage.Clear();
    for (const char* f : {"Japanese", "English", "French", "Random"}) h.frm.cmbLanguage.AddItem(f);
    h.frm.curFolder = "Random";
  }
  // Speaks once and returns the part of the first path before the backslash, or an empty string if
  // no clip was asked for.
  std::string FolderSpoken() {
    h.frm.cmdNowTime.click();
    auto clips = h.player.Take();
    return clips.empty() ? "" : clips[0].substr(0, clips[0].find('\\'));
  }
  Harness h;
};

TEST_F(RandomTest, ChoiceIsRoundedHalfToEvenAndRandomIsRestored) {
  // i = r * (n - 1.5) rounded half to even; n = 4.
  const std::pair<double, const char*> cases[] = {
      {0.0, "Japanese"}, {0.19, "Japanese"}, {0.21, "English"}, {0.59, "English"}, {0.61, "French"}, {0.9999, "French"}};
  // With n = 4 the factor is 2.5: 0.19 gives 0.475 and index 0, 0.21 gives 0.525 and index 1, 0.61
  // gives 1.525 and index 2. Even 0.9999 gives 2.49975, so index 3, Random itself, is out of
  // reach.
  for (auto [r, folder] : cases) {
    h.random.values = {r};
    EXPECT_EQ(FolderSpoken(), folder) << r;
    EXPECT_EQ(h.frm.curFolder, "Random");
  }
  EXPECT_EQ(h.frm.cmbLanguage.Text(), "");
}

TEST_F(RandomTest, FirstLanguageHasHalfTheChanceOfEachOtherAndRandomNone) {
  std::map<std::string, int> count;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) {
    // Called directly, this leaves the drawn folder in curFolder, so the loop has to set Random
    // again before the next draw.
    ResolveRandom(h.z);
    ++count[h.frm.curFolder];
    h.frm.curFolder = "Random";
  }
  EXPECT_EQ(count.count("Random"), 0u);
  // Over a range of 2.5, index 0 takes only 0 to 0.5, a share of 0.2, while 1 and 2 each take a
  // full unit, 0.4.
  EXPECT_NEAR(count["Japanese"] / double(draws), 0.2, 0.015);
  EXPECT_NEAR(count["English"] / double(draws), 0.4, 0.015);
  EXPECT_NEAR(count["French"] / double(draws), 0.4, 0.015);
}

TEST(RandomChoice, WithNoLanguageEnabledRandomItselfIsTheFolder) {
  Harness h;
  h.Start();
  ASSERT_EQ(h.frm.cmbLanguage.List(), std::vector<std::string>{"Random"});
  h.frm.curFolder = "Random";
  // With one entry the factor is -0.5, so 0.99 gives -0.495, which rounds to index 0: Random.
  h.random.values = {0.99};
  h.frm.cmdNowTime.click();
  EXPECT_EQ(h.player.Take().at(0).rfind("Random\\", 0), 0u);
  // One language: always that one.
  h.frm.cmbLanguage.Clear();
  h.frm.cmbLanguage.AddItem("Only");
  h.frm.cmbLanguage.AddItem("Random");
  // Two entries make the factor 0.5, and even 0.9999 gives 0.49995, which rounds down to index 0.
  for (double r : {0.0, 0.5, 0.9999}) {
    h.random.values = {r};
    ResolveRandom(h.z);
    EXPECT_EQ(h.frm.curFolder, "Only");
    h.frm.curFolder = "Random";
  }
}

TEST(AlarmTimeCommand, SpeaksTheTypedTimeAndHidesItsOwnButton) {
  SpeechFixture s("Ja");
  // The clock stands at 15:00, so 08h can only come from the typed text.
  s.h.clock.SetTime(15, 0, 0);
  s.h.frm.txtAlarmTime.SetText("8:10");
  bool hidden = false;
  s.h.player.onPlay = [&](const std::string&) { hidden = !s.h.frm.cmdAlarmTime.Visible(); };
  s.h.frm.cmdAlarmTime.click();
  EXPECT_EQ(s.Short(s.h.player.Take()), (Clips{"08h", "10", "00m"}));
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(s.h.frm.cmdAlarmTime.Visible());
  EXPECT_TRUE(s.h.frm.cmdNowTime.Visible());
  s.h.frm.txtAlarmTime.SetText("20:45");
  s.h.frm.cmdAlarmTime.click();
  EXPECT_EQ(s.Short(s.h.player.Take()), (Clips{"08h", "40", "05m"}));
}

TEST(AlarmTimeCommand, ThaiTakesTheHalfOfTheDayFromTheDisplay) {
  SpeechFixture s("Th");
  // 7:30 is a morning time, so the PM in the expected 07hPM clip can only come from this label.
  s.h.frm.lblAMPM.SetCaption("PM");
  s.h.frm.txtAlarmTime.SetText("7:30");
  s.h.frm.cmdAlarmTime.click();
  EXPECT_EQ(s.Short(s.h.player.Take()), (Clips{"07hPM", "30", "00m"}));
}

TEST(AlarmTimeCommand, TextThatIsNotATimeOfDaySpeaksAndChangesNothing) {
  for (const char* text : {"", "abc", "25:00", "7:60", "8:5", "8", "08:000", "-1:30", "8:5a", " 8:00"}) {
    SpeechFixture s("Ja");
    // Speaking 9:15 first leaves known text and paths on the form, so a rejected entry that
    // touched them would show.
    s.SayAt(9, 15);
    const std::string speakText = s.h.frm.speakText, hourWav = s.h.frm.hourWav;
    s.h.frm.txtAlarmTime.SetText(text);
    s.h.frm.cmdAlarmTime.click();
    EXPECT_TRUE(s.h.player.Take().empty()) << "'" << text << "'";
    EXPECT_EQ(s.h.frm.speakText, speakText);
    EXPECT_EQ(s.h.frm.hourWav, hourWav);
    EXPECT_TRUE(s.h.frm.cmdAlarmTime.Visible());
  }
}

// The hour has one or two digits up to 23, the minute exactly two up to 59, and seconds are
// refused.
TEST(ClockTime, AcceptsHourAndMinuteForms) {
  for (const char* ok : {"0:00", "8:00", "08:00", "23:59", "7:05"}) EXPECT_TRUE(IsClockTime(ok)) << ok;
  for (const char* bad : {"24:00", "8:60", ":00", "123:00", "8:0", "8:00:00", "a:bc", ""})
    EXPECT_FALSE(IsClockTime(bad)) << bad;
}

}  // namespace
}  // namespace zuno::test
