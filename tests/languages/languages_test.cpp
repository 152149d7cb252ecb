/*
 * Exercises how the language slots tie together the main form's menu, its language list and the
 * settings dialog, through a Harness that each test builds afresh. Opening the dialog fills it
 * with the slots' enabled states and the captions of the enabled ones; O.K. carries ticks and
 * folder texts back as visibility, captions and a rebuilt list. The selection is kept apart from
 * the slots, as a folder text in curFolder, and finds a slot's type again by its caption when a
 * time is spoken. Speaking tests therefore set the clock first, click cmdNowTime, then take the
 * clip names from the player.
 */
#include <gtest/gtest.h>

#include "core/languages/languages.h"
#include "harness.h"

namespace zuno::test {
namespace {

using Names = std::vector<std::string>;

// Enabled and Visible both stand for "this slot is in use", so a change that sets one without the
// other breaks the menu's state. The slot index is printed on failure.
void ExpectEnabledEqualsVisible(frmZUNO& f) {
  for (int i = 0; i < kSlotCount; ++i) EXPECT_EQ(f.SlotItem(i).Enabled(), f.SlotItem(i).Visible()) << i;
}

// Ticks exactly the given slots with the given folders in the dialog, then O.K.
void Apply(Harness& h, const std::vector<std::pair<int, std::string>>& slots) {
  // Opening must come before the edits: it resets the ticks and the texts of enabled slots, so
  // anything entered earlier for those would be overwritten.
  h.frm.mnuLangSet.click();
  for (auto& c : h.lanSet.chkLangSet) c.SetValue(0);
  for (auto& [slot, folder] : slots) {
    h.lanSet.chkLangSet[slot].SetValue(1);
    // Slots not named here keep whatever text the dialog holds, and O.K. turns that into their
    // hidden captions too.
    h.lanSet.txtLanFolder[slot].SetText(folder);
  }
  h.lanSet.cmdOK.click();
}

// Gives names rather than a count, so a failed comparison shows which items are checked; a result
// of one name also proves that the previous check mark was removed.
Names CheckedItems(frmZUNO& f) {
  Names v;
  for (MenuItem* m : f.LanguageItems())
    if (m->Checked()) v.push_back(m->Name());
  return v;
}

TEST(LanguageSlots, StartUpWithoutSettingsHidesEverySlotAndListsRandomAlone) {
  Harness h;
  h.Start();
  for (int i = 0; i < kSlotCount; ++i) {
    EXPECT_FALSE(h.frm.SlotItem(i).Visible()) << i;
    EXPECT_EQ(h.frm.SlotItem(i).Caption(), std::string(kSlots[static_cast<size_t>(i)].slotName));
    EXPECT_EQ(h.lanSet.chkLangSet[i].Value(), 0);
  }
  ExpectEnabledEqualsVisible(h.frm);
  EXPECT_TRUE(h.frm.mnuSeparation.Visible());
  EXPECT_TRUE(h.frm.mnuUser00.Visible());
  EXPECT_TRUE(h.frm.mnuUser00.Enabled());
  EXPECT_EQ(h.frm.mnuUser00.Caption(), "Random");
  EXPECT_EQ(h.frm.cmbLanguage.List(), Names{"Random"});
  EXPECT_EQ(h.frm.cmbLanguage.Text(), "");
  EXPECT_EQ(CheckedItems(h.frm), Names{"mnuProgramer"});
}

TEST(LanguageSlots, ActivationFillsMenuDialogAndListInActivationOrder) {
  Harness h;  // the start-up sequence by hand, as the settings load drives it
  ResetLanguageMenu(h.z);
  ActivateLanguage(h.z, 28, "Zulu");
  ActivateLanguage(h.z, 13, "Mine");
  ActivateLanguage(h.z, 1, "Nihongo");
  ActivateLanguage(h.z, 13, "Mine2");  // the same slot twice
  ActivateLanguage(h.z, 2, "Zulu");    // two slots, one folder
  ActivateRandom(h.z, "Random");
  // Activation appends without looking for duplicates: six calls give six entries. "Mine" stays in
  // the list although slot 13 has since been captioned "Mine2".
  EXPECT_EQ(h.frm.cmbLanguage.List(), (Names{"Zulu", "Mine", "Nihongo", "Mine2", "Zulu", "Random"}));
  EXPECT_EQ(h.frm.SlotItem(28).Name(), "mnuUser20");
  EXPECT_EQ(h.frm.SlotItem(28).Caption(), "Zulu");
  EXPECT_EQ(h.frm.SlotItem(13).Name(), "mnuUser05");
  EXPECT_EQ(h.frm.SlotItem(13).Caption(), "Mine2");
  EXPECT_EQ(h.lanSet.txtLanFolder[13].Text(), "Mine2");
  EXPECT_EQ(h.lanSet.chkLangSet[13].Value(), 1);
  EXPECT_TRUE(h.frm.SlotItem(13).Visible());
  EXPECT_FALSE(h.frm.SlotItem(12).Visible());
  EXPECT_EQ(h.frm.SlotItem(2).Caption(), h.frm.SlotItem(28).Caption());
  EXPECT_EQ(h.frm.curFolder, "");  // activation selects nothing
  EXPECT_EQ(CheckedItems(h.frm), Names{"mnuProgramer"});
  ExpectEnabledEqualsVisible(h.frm);
  // After O.K. the list follows slot order, Random last and once.
  h.frm.mnuLangSet.click();
  h.lanSet.cmdOK.click();
  // The list is rebuilt from the enabled slots' present texts: slot 1 Nihongo, 2 Zulu, 13 Mine2,
  // 28 Zulu. The stale "Mine" is gone, while the folder shared by two slots is still listed twice.
  EXPECT_EQ(h.frm.cmbLanguage.List(), (Names{"Nihongo", "Zulu", "Mine2", "Zulu", "Random"}));
}

TEST(LanguageSelection, MenuCommandChecksOneItemAndSelectsItsCaption) {
  Harness h;
  h.Start();
  Apply(h, {{1, "Japanese"}, {9, "Mine"}});
  h.frm.SlotItem(9).click();
  EXPECT_EQ(CheckedItems(h.frm), Names{"mnuUser01"});
  EXPECT_EQ(h.frm.curFolder, "Mine");
  EXPECT_EQ(h.frm.cmbLanguage.Text(), "Mine");
  // A made-up type, so that any write to curType by the Random command would show.
  h.frm.curType = "Xx";
  h.frm.mnuUser00.click();
  EXPECT_EQ(CheckedItems(h.frm), Names{"mnuUser00"});
  EXPECT_EQ(h.frm.curFolder, "Random");
  EXPECT_EQ(h.frm.cmbLanguage.Text(), "Random");
  EXPECT_EQ(h.frm.curType, "Xx");  // resolved only when speaking
  // A hidden item can be selected by code (the settings load does so).
  h.frm.SlotItem(5).click();
  EXPECT_EQ(CheckedItems(h.frm), Names{"mnuChinese"});
  EXPECT_EQ(h.frm.curFolder, "Chinese");
}

TEST(LanguageSelection, PickingOrTypingInTheListLeavesTheCheckMark) {
  Harness h;
  h.Start();
  Apply(h, {{1, "Japanese"}, {2, "English"}});
  h.frm.SlotItem(1).click();
  // The index counts list entries, not slots: the list is Japanese, English, Random, so 1 is
  // English.
  h.frm.cmbLanguage.UserPicked(1);
  EXPECT_EQ(h.frm.curFolder, "English");
  EXPECT_EQ(CheckedItems(h.frm), Names{"mnuJapanese"});
  Names seen;
  // The selection follows the text at each keystroke, even while it matches no caption; nothing
  // waits for a complete name.
  for (std::string typed : {"F", "Fr", "Fre"}) {
    h.frm.cmbLanguage.UserTyped(typed);
    seen.push_back(h.frm.curFolder);
  }
  EXPECT_EQ(seen, (Names{"F", "Fr", "Fre"}));
  EXPECT_EQ(CheckedItems(h.frm), Names{"mnuJapanese"});
}

TEST(LanguageSelection, ADisabledSlotsCaptionTypedIntoTheListSpeaksWithItsType) {
  Harness h;
  h.Start();  // no O.K. yet, so the hidden User03 item keeps its caption
  // The type belongs to the slot, not to the selection. Typing "User03" must find slot 11 by its
  // caption, hidden or not, and take "Th" from there.
  h.lanSet.Combo1[11].SetText("Th");
  h.frm.cmbLanguage.UserTyped("User03");
  h.clock.SetTime(13, 0, 0);
  // The label is set by hand, and the expected clip reflects it: 13:00 is spoken as 01h with PM in
  // the same file name.
  h.frm.lblAMPM.SetCaption("PM");
  h.frm.cmdNowTime.click();
  EXPECT_EQ(h.frm.curType, "Th");
  EXPECT_EQ(h.player.Take(), Names{"User03\\01hPM.wav"});
  // O.K. gives every hidden item its (empty) folder text as caption.
  h.frm.mnuLangSet.click();
  // One tick is needed here, since O.K. with nothing ticked would put up the warning box and
  // enable slot 0 instead.
  h.lanSet.chkLangSet[1].SetValue(1);
  h.lanSet.cmdOK.click();
  EXPECT_EQ(h.frm.SlotItem(11).Caption(), "");
}

TEST(LanguageDialog, OpeningCopiesEnabledStateAndCaptionsOnly) {
  Harness h;
  h.Start();
  Apply(h, {{1, "Japanese"}, {2, "MyEnglish"}});
  // The dialog is already hidden, as Apply ended with O.K., so these edits stand for leftovers the
  // next opening meets. Slot 2 is enabled and gets its caption back; slot 5 is disabled and keeps
  // its text, and the type of slot 7 is not touched.
  h.lanSet.txtLanFolder[5].SetText("typed for a disabled slot");
  h.lanSet.Combo1[7].SetText("Ge");
  h.lanSet.chkLangSet[7].SetValue(1);  // unapplied tick
  h.lanSet.txtLanFolder[2].SetText("unapplied");
  h.frm.mnuLangSet.click();
  EXPECT_TRUE(h.lanSet.window.Visible());
  for (int i = 0; i < kSlotCount; ++i) EXPECT_EQ(h.lanSet.chkLangSet[i].Value(), i == 1 || i == 2 ? 1 : 0) << i;
  EXPECT_EQ(h.lanSet.txtLanFolder[2].Text(), "MyEnglish");
  EXPECT_EQ(h.lanSet.txtLanFolder[5].Text(), "typed for a disabled slot");
  EXPECT_EQ(h.lanSet.Combo1[7].Text(), "Ge");
}

TEST(LanguageDialog, OkWithNothingTickedWarnsAndKeepsProgramerAlone) {
  Harness h;
  h.Start();
  h.frm.mnuLangSet.click();
  h.lanSet.txtLanFolder[0].SetText("Prog folder");
  // The answer has to be lined up before the click, because the box is shown and answered while
  // cmdOK.click() runs.
  h.boxes.Expect(kAnswerOk);
  h.lanSet.cmdOK.click();
  ASSERT_EQ(h.boxes.shown.size(), 1u);
  EXPECT_EQ(h.boxes.shown[0].text, "選ばれている言語がありません");
  EXPECT_EQ(h.boxes.shown[0].title, "ZUNO105");
  EXPECT_EQ(h.boxes.shown[0].icon, BoxIcon::None);
  // The fallback ticks slot 0 and then applies as usual, so its folder text "Prog folder" becomes
  // both the caption and the first list entry.
  EXPECT_EQ(h.lanSet.chkLangSet[0].Value(), 1);
  for (int i = 0; i < kSlotCount; ++i) EXPECT_EQ(h.frm.SlotItem(i).Visible(), i == 0) << i;
  EXPECT_EQ(h.frm.SlotItem(0).Caption(), "Prog folder");
  EXPECT_EQ(h.frm.cmbLanguage.List(), (Names{"Prog folder", "Random"}));
  EXPECT_FALSE(h.lanSet.window.Visible());
}

TEST(LanguageDialog, RenamingOrUntickingTheSelectedSlotKeepsTheSelection) {
  Harness h;
  h.Start();
  Apply(h, {{1, "Japanese"}, {2, "English"}});
  h.frm.SlotItem(1).click();
  // Renamed: the old name stays selected and matches no caption.
  h.frm.mnuLangSet.click();
  h.lanSet.txtLanFolder[1].SetText("Nihongo");
  h.lanSet.cmdOK.click();
  // The selection is a text, not a link to slot 1, so renaming the slot does not carry it along.
  EXPECT_EQ(h.frm.curFolder, "Japanese");
  EXPECT_EQ(h.frm.cmbLanguage.Text(), "Japanese");
  EXPECT_EQ(h.frm.SlotItem(1).Caption(), "Nihongo");
  EXPECT_EQ(h.frm.cmbLanguage.List(), (Names{"Nihongo", "English", "Random"}));
  // Unticked: hidden and off the list, yet still speaking in its folder.
  h.frm.SlotItem(2).click();
  h.frm.mnuLangSet.click();
  h.lanSet.chkLangSet[2].SetValue(0);
  h.lanSet.cmdOK.click();
  EXPECT_FALSE(h.frm.SlotItem(2).Visible());
  EXPECT_EQ(h.frm.cmbLanguage.List(), (Names{"Nihongo", "Random"}));
  EXPECT_EQ(h.frm.curFolder, "English");
  EXPECT_EQ(CheckedItems(h.frm), Names{"mnuEnglish"});
  h.clock.SetTime(8, 0, 0);
  h.frm.cmdNowTime.click();
  // The hidden slot 2 still has the caption "English", and curFolder is still that folder, so 8:00
  // gives the hour clip followed by the oclock clip from it.
  EXPECT_EQ(h.player.Take(), (Names{"English\\08h.wav", "English\\oclock.wav"}));
  ExpectEnabledEqualsVisible(h.frm);
}

// O.K. writes captions for unticked slots as well. Slot 20 therefore carries "Later" while it
// stays invisible.
TEST(LanguageDialog, UntickedSlotGetsItsNewTextAsHiddenCaption) {
  Harness h;
  h.Start();
  Apply(h, {{1, "Japanese"}});
  h.frm.mnuLangSet.click();
  h.lanSet.txtLanFolder[20].SetText("Later");
  h.lanSet.cmdOK.click();
  EXPECT_EQ(h.frm.SlotItem(20).Caption(), "Later");
  EXPECT_FALSE(h.frm.SlotItem(20).Visible());
}

TEST(LanguageDialog, CancelKeepsTypesAndDisabledTextsButTheNextOpeningRestoresTicks) {
  for (int how = 0; how < 3; ++how) {  // Cancel, the Close menu, the title-bar close button
    Harness h;
    h.Start();
    Apply(h, {{1, "Japanese"}});
    h.frm.SlotItem(1).click();
    h.frm.mnuLangSet.click();
    h.lanSet.Combo1[1].SetText("En");  // in force at once
    h.lanSet.chkLangSet[1].SetValue(0);
    h.lanSet.chkLangSet[4].SetValue(1);
    h.lanSet.txtLanFolder[1].SetText("edited enabled");
    h.lanSet.txtLanFolder[4].SetText("edited disabled");
    // The three ways out must behave alike, so each gets its own Harness and the same checks. The
    // loop number is printed with the clips to tell which one failed.
    if (how == 0) h.lanSet.cmdCancel.click();
    if (how == 1) h.lanSet.mnuClose.click();
    if (how == 2) h.lanSet.window.close();
    EXPECT_FALSE(h.lanSet.window.Visible());
    EXPECT_EQ(h.lanSet.chkLangSet[4].Value(), 1);  // nothing undone while hidden
    h.clock.SetTime(8, 0, 0);
    h.frm.cmdNowTime.click();
    // Slot 1 now has the type "En" although the dialog was cancelled: 8:00 comes out as hour, then
    // oclock, the same order as for the English folder.
    EXPECT_EQ(h.player.Take(), (Names{"Japanese\\08h.wav", "Japanese\\oclock.wav"})) << how;
    h.frm.mnuLangSet.click();
    EXPECT_EQ(h.lanSet.chkLangSet[1].Value(), 1);
    EXPECT_EQ(h.lanSet.chkLangSet[4].Value(), 0);
    // Slot 1 is enabled, so its text is restored from the caption; slot 4 is not, so its edit
    // survives the cancel and would become its caption at the next O.K.
    EXPECT_EQ(h.lanSet.txtLanFolder[1].Text(), "Japanese");
    EXPECT_EQ(h.lanSet.txtLanFolder[4].Text(), "edited disabled");
    EXPECT_EQ(h.lanSet.Combo1[1].Text(), "En");
  }
}

TEST(LanguageDialog, LanguageSetWhileOpenRefillsIt) {
  Harness h;
  h.Start();
  Apply(h, {{2, "English"}});
  h.frm.mnuLangSet.click();
  h.lanSet.chkLangSet[2].SetValue(0);
  h.lanSet.txtLanFolder[2].SetText("x");
  // Choosing the command again while the dialog is open runs the same filling as a first opening,
  // so unapplied edits to enabled slots are lost.
  h.frm.mnuLangSet.click();
  EXPECT_EQ(h.lanSet.chkLangSet[2].Value(), 1);
  EXPECT_EQ(h.lanSet.txtLanFolder[2].Text(), "English");
  EXPECT_TRUE(h.lanSet.window.Visible());
}

TEST(LanguageDialog, EmptyAndDuplicateFoldersAreTakenAsTyped) {
  Harness h;
  h.Start();
  Apply(h, {{9, "Same"}, {10, "Same"}, {11, ""}});
  // A ticked slot with an empty folder still counts as enabled and gets its own blank entry;
  // neither blanks nor repeats are filtered out.
  EXPECT_EQ(h.frm.cmbLanguage.List(), (Names{"Same", "Same", "", "Random"}));
  EXPECT_TRUE(h.frm.SlotItem(11).Visible());
  EXPECT_EQ(h.frm.SlotItem(11).Caption(), "");
}

}  // namespace
}  // namespace zuno::test
