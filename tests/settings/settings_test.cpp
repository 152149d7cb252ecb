/*
 * Checks how the clock's settings text turns into state in the main and language forms, and how
 * that state turns back into text. A test hands bytes to a Harness, which starts a clock on them,
 * then reads the forms' fields and menus. SettingsText gives the text of the current state, while
 * SaveSettings writes the file that SavedSettings reads back. A reload uses a second Harness, so
 * that nothing of the first clock's state can hide a lost setting. Lines come in pairs, a key
 * starting with * and then its value, and their order matters because the loader acts on them one
 * after another.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/settings/settings_file.h"
#include "harness.h"

namespace zuno::test {
namespace {

using Names = std::vector<std::string>;

// A file as the writer makes it, all 34 pairs with CR LF: Japanese, English
// and a user voice with a non-ASCII name enabled, a disabled slot's folder
// in another code page's bytes.
std::string WrittenFile(const std::string& clock, const std::string& interval, const std::string& language,
                        const std::string& alarmOn, const std::string& alarmTime) {
  // The arguments go in as they are, so a caller that compares bytes must pass values in the
  // writer's own form: 07:30 rather than 7:30, which would be saved with the zero added.
  std::string s = "*ClockType\r\n" + clock + "\r\n*TimeInterval\r\n" + interval + "\r\n";
  s += "*ProgoFF\r\nProgramer\r\n*JapaoNJa\r\nJapanese\r\n*EngloNEn\r\nEnglish\r\n*GermoFF\r\nGerman\r\n";
  s += "*KoreoFF\r\nKorean\r\n*ChinoFF\r\nChinese\r\n*FrenoFF\r\nFrench\r\n*SpanoFF\r\nSpanish\r\n";
  // Slots count from 0, the nine named folders first, so Us01 is slot 9 and Us02 slot 10. The
  // bytes E9 74 E9 are not valid UTF-8, so a conversion on the way in or out would show up as a
  // difference.
  s += "*ItaloFF\r\nItalian\r\n*Us01oNTh\r\n日本語の声\r\n*Us02oFF\r\n\xE9t\xE9\r\n";
  // Us01 and Us02 are written above. The rest have an empty folder, which still takes up its value
  // line, hence the two line ends in a row. Without it the next key would be read as this slot's
  // value.
  for (int i = 3; i <= 20; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "*Us%02doFF", i);
    s += std::string(key) + "\r\n\r\n";
  }
  s += "*Language\r\n" + language + "\r\n*AlrmoN\r\n" + alarmOn + "\r\n*AlmTim\r\n" + alarmTime + "\r\n";
  return s;
}

// The key *Us01oNTh splits into the slot, the enabling oN and the type Th, which lands in
// Combo1[9]. The list takes the folders of enabled slots and ends with Random, so German and the
// Us02 folder stay out of it. The 68 lines are 34 pairs of two.
TEST(SettingsFile, WriterMakesThirtyFourPairsInOrderWithCrLf) {
  const std::string file = WrittenFile("Analog", "15min", "English", "oN", "07:30");
  Harness h;
  h.StartWith(file);
  EXPECT_TRUE(h.frm.Picture1.Visible());
  EXPECT_EQ(h.frm.announceMinutes, 15);
  EXPECT_EQ(h.frm.curFolder, "English");
  EXPECT_EQ(h.frm.cmbLanguage.List(), (Names{"Japanese", "English", "日本語の声", "Random"}));
  EXPECT_EQ(h.lanSet.Combo1[9].Text(), "Th");
  EXPECT_EQ(h.lanSet.txtLanFolder[10].Text(), "\xE9t\xE9");
  EXPECT_TRUE(h.frm.mnuAlarmOn.Checked());
  EXPECT_EQ(h.frm.lblAlarmTime.Caption(), "alarm 07:30");
  EXPECT_EQ(h.frm.txtAlarmTime.Text(), "07:30");
  const std::string saved = SettingsText(h.z);
  EXPECT_EQ(saved, file);
  EXPECT_EQ(SplitLines(saved).size(), 68u);
}

// What each key holds while nothing was chosen: the file a clock started
// without one saves.
TEST(SettingsFile, AClockThatChoseNothingWritesEachKeysDefault) {
  // With no face chosen the clock type is saved as Digital, and with no interval as Nothing.
  std::string expected = "*ClockType\r\nDigital\r\n*TimeInterval\r\nNothing\r\n";
  // The order is that of slots 0 to 8 and must stay so, since the whole file is compared as one
  // string.
  const std::pair<const char*, const char*> named[] = {
      {"Prog", "Programer"}, {"Japa", "Japanese"}, {"Engl", "English"}, {"Germ", "German"}, {"Kore", "Korean"},
      {"Chin", "Chinese"},   {"Fren", "French"},   {"Span", "Spanish"}, {"Ital", "Italian"}};
  for (auto [stem, folder] : named) expected += "*" + std::string(stem) + "oFF\r\n" + folder + "\r\n";
  for (int i = 1; i <= 20; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "*Us%02doFF", i);
    expected += std::string(key) + "\r\n\r\n";
  }
  // Programer is written although a clock started without a file has an empty curFolder. The alarm
  // time is empty although the text box starts with 8:00, because what gets saved is the time that
  // was set, not the box.
  expected += "*Language\r\nProgramer\r\n*AlrmoN\r\noFF\r\n*AlmTim\r\n\r\n";
  Harness h;
  h.Start();
  ASSERT_TRUE(SaveSettings(h.z));
  EXPECT_EQ(h.SavedSettings(), expected);
  // Loading the defaults must act like having no file: if a default value changed the state on its
  // way in, this second text would differ.
  Harness again;
  again.StartWith(expected);
  EXPECT_EQ(SettingsText(again.z), expected);
}

// The pairs beyond the design's come after its 34, each only while it holds
// other than its default, and load back as they were.
TEST(SettingsFile, QuietHoursVolumeSnoozeAndChimeAreExtraPairsAfterTheDesigns) {
  // The pairs in extras stand in the order the writer uses. Another order would load as well but
  // fail the byte comparison further down.
  const std::string design = WrittenFile("Digital", "15min", "English", "oN", "06:30");
  const std::string extras = "*QuietHours\r\n22:00-07:00\r\n*VolumeAll\r\n50\r\n*SnoozeMin\r\n10\r\n"
                             "*ChimeClip\r\nsounds/bell chime.wav\r\n";
  Harness h;
  h.StartWith(design + extras);
  EXPECT_EQ(h.frm.quietHours, "22:00-07:00");
  EXPECT_TRUE(h.frm.mnuQuietSpan[0].Checked());
  EXPECT_EQ(h.frm.volumeAll, 50);
  EXPECT_TRUE(h.frm.mnuVolumeStep[5].Checked());
  EXPECT_EQ(h.frm.snoozeMin, 10);
  EXPECT_EQ(h.frm.chimeClip, "sounds/bell chime.wav");
  EXPECT_TRUE(h.frm.mnuChimeClip.Checked());
  EXPECT_EQ(SettingsText(h.z), design + extras);
  // Set back to their defaults, they are written no more.
  h.frm.mnuQuietOff.click();
  // Step 0 is the default volume of 100, as step 5 above is 50. In the same way entry 1 of the
  // snooze lengths is the default of 5 minutes.
  h.frm.mnuVolumeStep[0].click();
  h.frm.mnuSnoozeLength[1].click();
  h.frm.mnuChimeOff.click();
  EXPECT_EQ(SettingsText(h.z), design);
  EXPECT_EQ(SplitLines(SettingsText(h.z)).size(), 68u);
}

// Text that cannot be read leaves the default: no quiet hours, volume 100, snooze 5. Numbers
// differ by case: a snooze of -3 is dropped and 5 stays, while 99999 is cut to a day, 24 * 60 =
// 1440 minutes. Zero is a real value for both volume and snooze. Quiet hours are stored with
// two-digit hours, so 1:00-2:30 becomes 01:00-02:30.
TEST(SettingsLoad, ExtraPairsThatMakeNoSenseAreSkipped) {
  const std::string design = WrittenFile("Digital", "15min", "English", "oN", "06:30");
  struct Case {
    const char* extras;
    const char* quiet;
    int volume, snooze;
  };
  const Case cases[] = {
      {"*QuietHours\r\nall night\r\n", "", 100, 5},
      {"*QuietHours\r\n\r\n*VolumeAll\r\n\r\n", "", 100, 5},
      {"*VolumeAll\r\nloud\r\n*SnoozeMin\r\n-3\r\n", "", 100, 5},
      {"*VolumeAll\r\n250\r\n*SnoozeMin\r\n99999\r\n", "", 100, 24 * 60},
      {"*VolumeAll\r\n0\r\n*SnoozeMin\r\n0\r\n", "", 0, 0},
      {"*QuietHours\r\n1:00-2:30\r\n", "01:00-02:30", 100, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extras);
    Harness h;
    h.StartWith(design + c.extras);
    EXPECT_EQ(h.frm.quietHours, c.quiet);
    EXPECT_EQ(h.frm.volumeAll, c.volume);
    EXPECT_EQ(h.frm.snoozeMin, c.snooze);
    EXPECT_EQ(h.frm.curFolder, "English");  // the design's pairs load as ever
    EXPECT_TRUE(h.frm.mnuAlarmOn.Checked());
  }
}

// The slot lines are the same in each state, so Japanese, English and User01 name enabled slots,
// Programer a disabled one and User00 the Random item. An empty alarm time is paired with the
// alarm off.
TEST(SettingsFile, RoundTripIsByteForByteForManyStates) {
  struct State {
    const char *clock, *interval, *language, *alarmOn, *alarmTime;
  };
  std::vector<State> states = {
      {"Digital", "Nothing", "Programer", "oFF", ""},   {"Analog", "1hour", "User00", "oN", "00:00"},
      {"Digital", "1min", "Japanese", "oFF", "23:59"},  {"Analog", "2min", "User01", "oN", "12:05"},
      {"Digital", "5min", "English", "oFF", "08:00"},   {"Digital", "10min", "User00", "oN", "06:45"},
      {"Analog", "30min", "Japanese", "oN", "19:00"},
  };
  for (const State& st : states) {
    const std::string file = WrittenFile(st.clock, st.interval, st.language, st.alarmOn, st.alarmTime);
    Harness first;
    first.StartWith(file);
    // The saved file is compared as well as the text, since SettingsText alone would not show a
    // fault in writing to disk.
    ASSERT_TRUE(SaveSettings(first.z));
    EXPECT_EQ(first.SavedSettings(), file) << st.interval << " " << st.language;
    Harness second;
    second.StartWith(first.SavedSettings());
    EXPECT_EQ(SettingsText(second.z), file);
  }
}

TEST(SettingsFile, SavedStateFromCommandsSurvivesARestart) {
  Harness h;
  h.Start();
  h.frm.mnuLangSet.click();
  // Slot 2 is English and slot 28 the last user slot, Us20 in the file (28 - 8 = 20).
  h.lanSet.chkLangSet[2].SetValue(1);
  h.lanSet.chkLangSet[28].SetValue(1);
  h.lanSet.txtLanFolder[28].SetText("Voix française");
  h.lanSet.Combo1[28].SetText("Da");
  // OK has to come before the click on the slot's menu item, so that the item already carries the
  // new folder when it becomes the current one.
  h.lanSet.cmdOK.click();
  h.frm.SlotItem(28).click();
  h.frm.mnuAnalog.click();
  h.frm.mnu2Min.click();
  // The text goes in before the alarm is switched on, because switching on takes the time from the
  // box. 6:5 is read as five past six and kept as 06:05.
  h.frm.txtAlarmTime.SetText("6:5");
  h.frm.mnuAlarmOn.click();
  h.frm.mnuSaveSet.click();
  EXPECT_FALSE(h.z.Ended());
  Harness again;
  again.StartWith(h.SavedSettings());
  // The folder name comes back because the language pair follows the slot pairs in the file. By
  // the time User20 is selected, its item already has the loaded caption.
  EXPECT_EQ(again.frm.curFolder, "Voix française");
  EXPECT_EQ(again.lanSet.Combo1[28].Text(), "Da");
  EXPECT_TRUE(again.frm.SlotItem(28).Checked());
  EXPECT_TRUE(again.frm.mnuAnalog.Checked());
  EXPECT_TRUE(again.frm.mnu2Min.Checked());
  EXPECT_EQ(again.frm.alarmTime, "06:05");
  EXPECT_EQ(again.frm.lblAlarmTime.Caption(), "alarm 06:05");
  EXPECT_EQ(SettingsText(again.z), h.SavedSettings());
}

struct LoadCase {
  const char* name;
  // Not a plain char pointer, because the binary noise case starts with a zero byte. That case
  // gives its length of 33 itself; without it the text would end before its first character.
  std::string file;
  std::function<void(Harness&)> check;
};

// Keys are matched by their first characters, with case counting. Seven are enough: *ClockT for
// the clock type, or * with a four-letter slot name and oN or oF. For an enabled slot the type is
// the last two characters of the whole key, so *EngloNEn gives En, *Us05oNJapan gives an, and the
// bare *ProgoN gives oN.
TEST(SettingsLoad, RulesAndEdgeCases) {
  const LoadCase cases[] = {
      {"clock key is its first seven characters", "*ClockTxyz\r\nAnalog\r\n",
       [](Harness& h) { EXPECT_TRUE(h.frm.mnuAnalog.Checked()); }},
      {"lower case matches nothing", "*clockType\r\nAnalog\r\n*TIMEINTERVAL\r\n5min\r\n",
       [](Harness& h) {
         EXPECT_FALSE(h.frm.mnuAnalog.Checked());
         // -1 is the start-up value, which stays while no interval has been loaded. An unknown
         // interval differs from that: it selects Nothing.
         EXPECT_EQ(h.frm.announceMinutes, -1);
       }},
      {"unknown clock value changes nothing", "*ClockType\r\nanalog\r\n",
       [](Harness& h) { EXPECT_FALSE(h.frm.mnuAnalog.Checked() || h.frm.mnuDigital.Checked()); }},
      {"unknown interval is Nothing", "*TimeInterval\r\n7min\r\n",
       [](Harness& h) {
         EXPECT_TRUE(h.frm.mnuNothing.Checked());
         EXPECT_EQ(h.frm.cmbTimeInt.Text(), "Nothing");
       }},
      {"blank line after a key is its empty value; blank lines between pairs are skipped",
       "\r\n*EngloNEn\r\n\r\n\r\n*JapaoNJa\r\nJapanese\r\n",
       [](Harness& h) {
         // The first blank line stands where a key is expected and is skipped. The one right after
         // *EngloNEn is that slot's folder, so English is enabled with an empty name. The list
         // follows the file: slot 2 comes before slot 1 here because its line does.
         EXPECT_EQ(h.frm.cmbLanguage.List(), (Names{"", "Japanese", "Random"}));
         EXPECT_TRUE(h.frm.SlotItem(2).Visible());
         EXPECT_EQ(h.frm.SlotItem(2).Caption(), "");
       }},
      {"a value line starting with * is still a value", "*JapaoNJa\r\n*weird\r\n",
       [](Harness& h) { EXPECT_EQ(h.frm.SlotItem(1).Caption(), "*weird"); }},
      {"seven-character slot key gives the type oN", "*ProgoN\r\nMine\r\n",
       [](Harness& h) {
         EXPECT_EQ(h.lanSet.Combo1[0].Text(), "oN");
         EXPECT_EQ(h.frm.SlotItem(0).Caption(), "Mine");
       }},
      {"long type key keeps its last two characters", "*Us05oNJapan\r\nX\r\n",
       [](Harness& h) { EXPECT_EQ(h.lanSet.Combo1[13].Text(), "an"); }},
      {"oF lines only fill the folder box", "*GermoFF\r\nDeutsch\r\n*Us20oF\r\nLast\r\n",
       [](Harness& h) {
         // Only the box in the language form changes. The menu item keeps its start-up caption,
         // and the slot stays unticked and out of the list.
         EXPECT_EQ(h.lanSet.txtLanFolder[3].Text(), "Deutsch");
         EXPECT_EQ(h.lanSet.txtLanFolder[28].Text(), "Last");
         EXPECT_FALSE(h.frm.SlotItem(3).Visible());
         EXPECT_EQ(h.frm.SlotItem(3).Caption(), "German");
         EXPECT_EQ(h.lanSet.chkLangSet[3].Value(), 0);
         EXPECT_EQ(h.frm.cmbLanguage.List(), Names{"Random"});
       }},
      {"Random as language selects Programer", "*Language\r\nRandom\r\n",
       [](Harness& h) {
         // The file's word for the Random item is User00, so the word Random itself is not taken
         // for it and slot 0 is selected.
         EXPECT_TRUE(h.frm.SlotItem(0).Checked());
         EXPECT_EQ(h.frm.curFolder, "Programer");
       }},
      {"User00 selects Random", "*Language\r\nUser00\r\n",
       [](Harness& h) {
         EXPECT_TRUE(h.frm.mnuUser00.Checked());
         EXPECT_EQ(h.frm.curFolder, "Random");
       }},
      {"a disabled slot can be selected", "*Language\r\nUser07\r\n",
       [](Harness& h) {
         // User07 is slot 7 + 8 = 15. No line gave it a folder, so curFolder takes the start-up
         // caption, which is User07 too.
         EXPECT_TRUE(h.frm.SlotItem(15).Checked());
         EXPECT_FALSE(h.frm.SlotItem(15).Visible());
         EXPECT_EQ(h.frm.curFolder, "User07");
       }},
      {"language before the slot lines takes the design caption", "*Language\r\nJapanese\r\n*JapaoNJa\r\nNihon\r\n",
       [](Harness& h) {
         // curFolder is taken at the moment of selection. The later slot line renames the menu
         // item but does not reach back to it.
         EXPECT_EQ(h.frm.curFolder, "Japanese");
         EXPECT_EQ(h.frm.SlotItem(1).Caption(), "Nihon");
       }},
      {"two alarm-on pairs toggle twice", "*AlrmoN\r\noN\r\n*AlrmoN\r\nON\r\n",
       [](Harness& h) {
         // The pair works like a click on the menu item, so a second one switches the alarm off
         // again. Case does not matter in this value: oN, ON and on all count.
         EXPECT_FALSE(h.frm.mnuAlarmOn.Checked());
         EXPECT_EQ(h.frm.lblAlarmTime.Caption(), "alarm OFF");
       }},
      {"alarm on takes the text box, then the alarm time replaces it", "*AlrmoN\r\non\r\n*AlmTim\r\n7:5\r\n",
       [](Harness& h) {
         EXPECT_TRUE(h.frm.mnuAlarmOn.Checked());
         EXPECT_EQ(h.frm.alarmTime, "07:05");
         EXPECT_EQ(h.frm.txtAlarmTime.Text(), "07:05");
         EXPECT_EQ(h.frm.lblAlarmTime.Caption(), "alarm 07:05");
       }},
      {"alarm time with the alarm off sets text but not label", "*AlrmoN\r\noFF\r\n*AlmTim\r\n21:30\r\n",
       [](Harness& h) {
         // The label shows a time only while the alarm is on, so here it must keep saying OFF
         // although the new time is stored.
         EXPECT_EQ(h.frm.alarmTime, "21:30");
         EXPECT_EQ(h.frm.txtAlarmTime.Text(), "21:30");
         EXPECT_EQ(h.frm.lblAlarmTime.Caption(), "alarm OFF");
       }},
      {"empty or unreadable alarm time leaves the start-up state", "*AlmTim\r\n\r\n*AlmTim\r\n25:99\r\n",
       [](Harness& h) {
         // Both pairs are refused, the first for being empty and the second for being no time of
         // day, so the box keeps its 8:00 and no alarm time is set.
         EXPECT_EQ(h.frm.alarmTime, "");
         EXPECT_EQ(h.frm.txtAlarmTime.Text(), "8:00");
       }},
      {"same slot twice appends twice", "*EngloNEn\r\nA\r\n*EngloNGe\r\nB\r\n",
       [](Harness& h) {
         // The list grows with each line, whereas the slot's caption and type are overwritten, so
         // the last line wins there.
         EXPECT_EQ(h.frm.cmbLanguage.List(), (Names{"A", "B", "Random"}));
         EXPECT_EQ(h.frm.SlotItem(2).Caption(), "B");
         EXPECT_EQ(h.lanSet.Combo1[2].Text(), "Ge");
       }},
      {"lone LF and lone CR end lines too", "*ClockType\nAnalog\r*TimeInterval\r5min\n",
       [](Harness& h) {
         EXPECT_TRUE(h.frm.mnuAnalog.Checked());
         EXPECT_EQ(h.frm.announceMinutes, 5);
       }},
      {"a key that is the last line is ignored", "*TimeInterval\r\n5min\r\n*ClockType",
       [](Harness& h) {
         // A key takes effect only together with its value line. The file ends right after
         // *ClockType, so neither face is chosen.
         EXPECT_EQ(h.frm.announceMinutes, 5);
         EXPECT_FALSE(h.frm.mnuAnalog.Checked() || h.frm.mnuDigital.Checked());
       }},
      {"a last line without line end is read", "*TimeInterval\r\n30min",
       [](Harness& h) { EXPECT_EQ(h.frm.announceMinutes, 30); }},
      {"stray and unknown lines are skipped", "junk\r\n*Whatever\r\n*ClockType\r\nmore junk\r\n*ClockType\r\nAnalog\r\n",
       [](Harness& h) { EXPECT_TRUE(h.frm.mnuAnalog.Checked()); }},
      {"binary noise loads what it can", std::string("\0\xff*Clo\r\n\x01\x02\r\n*TimeInterval\r\n1min\r\n", 33),
       [](Harness& h) { EXPECT_EQ(h.frm.announceMinutes, 1); }},
  };
  // Each case gets a new Harness, since a toggled alarm or a grown list would carry over into the
  // next one. Random must end the list whatever the file held.
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.StartWith(c.file);
    c.check(h);
    EXPECT_EQ(h.frm.cmbLanguage.List().back(), "Random");
  }
}

TEST(SettingsLoad, MissingOrUnreadableFileLeavesTheStartUpState) {
  Harness missing;
  missing.Start();
  Harness unreadable;
  std::filesystem::create_directory(unreadable.dir.File("zuno01.ini"));  // a folder by that name
  unreadable.Start();
  Harness pipe;
  ASSERT_EQ(::mkfifo(pipe.dir.File("zuno01.ini").c_str(), 0600), 0);  // would block a plain open
  pipe.Start();
  // Slot 0 is ticked while curFolder is still empty: the tick belongs to the start-up state and is
  // no sign that a folder was chosen.
  for (Harness* h : {&missing, &unreadable, &pipe}) {
    EXPECT_EQ(h->frm.announceMinutes, -1);
    EXPECT_EQ(h->frm.curFolder, "");
    EXPECT_EQ(h->frm.cmbLanguage.List(), Names{"Random"});
    EXPECT_TRUE(h->frm.SlotItem(0).Checked());
  }
}

// Some editors begin a UTF-8 file with a byte-order mark. It is no part of
// the first key; saving keeps what the file had, with or without the mark.
TEST(SettingsFile, AByteOrderMarkIsSkippedAndKept) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string file = WrittenFile("Analog", "15min", "English", "oN", "07:30");
  // The mark stays out of SettingsText and appears only in the saved file, so the two comparisons
  // below expect different strings for the same state.
  for (const std::string& mark : {std::string(), bom}) {
    SCOPED_TRACE(mark.empty() ? "without a mark" : "with a mark");
    Harness h;
    h.StartWith(mark + file);
    EXPECT_TRUE(h.frm.Picture1.Visible()) << "the first key counts";
    EXPECT_TRUE(h.frm.mnuAnalog.Checked());
    EXPECT_EQ(h.frm.announceMinutes, 15);
    EXPECT_EQ(h.frm.lblAlarmTime.Caption(), "alarm 07:30");
    EXPECT_EQ(SettingsText(h.z), file);
    ASSERT_TRUE(SaveSettings(h.z));
    EXPECT_EQ(h.SavedSettings(), mark + file) << "byte for byte";
  }
  // A short file whose only pair follows the mark.
  Harness shortFile;
  shortFile.StartWith(bom + "*TimeInterval\n30min\n");
  EXPECT_EQ(shortFile.frm.announceMinutes, 30);
  ASSERT_TRUE(SaveSettings(shortFile.z));
  const std::string saved = shortFile.SavedSettings();
  EXPECT_EQ(saved.substr(0, 3), bom);
  EXPECT_EQ(SplitLines(saved.substr(3))[3], "30min");
  // Only at the start is it a mark; further on it belongs to the line.
  Harness later;
  // With the mark in front, the line no longer starts with * and is not taken as a key, so 30min
  // is left without one and the interval stays at -1.
  later.StartWith("*ClockType\r\nAnalog\r\n" + bom + "*TimeInterval\r\n30min\r\n");
  EXPECT_TRUE(later.frm.mnuAnalog.Checked());
  EXPECT_EQ(later.frm.announceMinutes, -1);
  ASSERT_TRUE(SaveSettings(later.z));
  EXPECT_EQ(later.SavedSettings().substr(0, 10), "*ClockType");
}

// The mark is the file's, wherever a link leads; a new file has none.
TEST(SettingsSave, AByteOrderMarkIsKeptThroughALinkAndNotAdded) {
  const std::string bom = "\xEF\xBB\xBF";
  Harness linked;
  linked.dir.Write("real.ini", bom + "*ClockType\r\nAnalog\r\n");
  // The target is a relative path, which is resolved from the folder that holds the link, so it
  // leads to the real.ini beside it.
  std::filesystem::create_symlink("real.ini", linked.dir.File("zuno01.ini"));
  linked.Start();
  EXPECT_TRUE(linked.frm.mnuAnalog.Checked());
  ASSERT_TRUE(SaveSettings(linked.z));
  // The save has to write through the link. Putting a new file in the link's place would leave
  // real.ini with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(linked.dir.File("zuno01.ini")));
  EXPECT_EQ(linked.dir.Read("real.ini"), bom + SettingsText(linked.z));
  Harness fresh;
  fresh.Start();
  ASSERT_TRUE(SaveSettings(fresh.z));
  EXPECT_EQ(fresh.SavedSettings(), SettingsText(fresh.z));
}

// Repeated keys keep the last value, so 10min and the type Da win. The comment line and *Colour
// leave no trace in the state and are therefore gone after a save. For the alarm, yes does not
// count as on.
TEST(SettingsSave, AHandMadeFileSavesAsTheStateTheLoaderBuilt) {
  Harness h;
  h.StartWith(
      "; my settings\n*TimeInterval\n5min\n*TimeInterval\n10min\n*Us03oNEn\nmine\n*Us03oNDa\nmine\n"
      "*Colour\nblue\n*Language\nUser03\n*AlrmoN\nyes\n*AlmTim\n6:00\n");
  ASSERT_TRUE(SaveSettings(h.z));
  const std::vector<std::string> lines = SplitLines(h.SavedSettings());
  ASSERT_EQ(lines.size(), 68u);
  EXPECT_EQ(lines[0], "*ClockType");
  EXPECT_EQ(lines[1], "Digital");  // no face chosen: lblTime shows
  EXPECT_EQ(lines[3], "10min");
  EXPECT_EQ(lines[4 + 2 * 11], "*Us03oNDa");
  EXPECT_EQ(lines[5 + 2 * 11], "mine");
  EXPECT_EQ(lines[62], "*Language");
  EXPECT_EQ(lines[63], "User03");
  EXPECT_EQ(lines[65], "oFF");
  EXPECT_EQ(lines[67], "06:00");
  EXPECT_EQ(SettingsText(h.z).find("Colour"), std::string::npos);
}

// The writer looks for the item whose caption equals curFolder: first the nine named slots in
// order, then Random, then the user slots. With Same on both Ital and Us01, Italian is written
// although the file named Us01 first. A folder that matches none is saved as Programer.
TEST(SettingsSave, LanguageValueFollowsItsOwnSearchOrder) {
  struct Case {
    std::string file;
    std::string curFolder;
    const char* expected;
  };
  const Case cases[] = {
      {"", "Random", "User00"},
      {"", "typed into the list", "Programer"},
      {"*Us01oNJa\r\nSame\r\n*ItaloNIt\r\nSame\r\n", "Same", "Italian"},
      {"*Us01oNJa\r\nRandom\r\n", "Random", "User00"},  // Random's item comes before the user slots
      {"*GermoNGe\r\nSame\r\n*KoreoNJa\r\nSame\r\n", "Same", "German"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.StartWith(c.file);
    // Set directly, since a menu click could not produce a folder that no item has.
    h.frm.curFolder = c.curFolder;
    const auto lines = SplitLines(SettingsText(h.z));
    EXPECT_EQ(lines[63], c.expected) << c.curFolder;
  }
}

// The type box goes into the key as it stands, but the loader reads back two characters. These two
// states therefore do not survive a reload: an empty type returns as the oN of *JapaoN, and
// English as sh.
TEST(SettingsSave, EmptyAndLongTypeBoxesAreWrittenUnchanged) {
  Harness h;
  h.StartWith("*JapaoNJa\r\nJapanese\r\n*EngloNEn\r\nEnglish\r\n");
  h.lanSet.Combo1[1].SetText("");
  h.lanSet.Combo1[2].SetText("English");
  const auto lines = SplitLines(SettingsText(h.z));
  EXPECT_EQ(lines[6], "*JapaoN");
  EXPECT_EQ(lines[8], "*EngloNEnglish");
  Harness again;
  again.StartWith(SettingsText(h.z));
  EXPECT_EQ(again.lanSet.Combo1[1].Text(), "oN");
  EXPECT_EQ(again.lanSet.Combo1[2].Text(), "sh");
}

// The interval is changed before each exit, so the file shows which of the two wrote: after mnuEnd
// it still has its single pair with 5min, after mnuEndSaveSet it holds 30min.
TEST(SettingsSave, EndWritesNothingAndEndSaveWritesFirst) {
  Harness h;
  h.StartWith("*TimeInterval\r\n5min\r\n");
  h.frm.mnu30Min.click();
  h.frm.mnuEnd.click();
  EXPECT_EQ(h.SavedSettings(), "*TimeInterval\r\n5min\r\n");
  Harness s;
  s.StartWith("*TimeInterval\r\n5min\r\n");
  s.frm.mnu30Min.click();
  s.frm.mnuEndSaveSet.click();
  EXPECT_TRUE(s.z.Ended());
  EXPECT_EQ(SplitLines(s.SavedSettings())[3], "30min");
}

}  // namespace
}  // namespace zuno::test
