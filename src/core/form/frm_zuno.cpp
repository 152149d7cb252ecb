/*
 * Builds the main window in its starting state: places, colours, captions, menus, timers, keys,
 * screen reader texts and tab order. The constructor does this in one pass, and some steps lean on
 * earlier ones: the slot items must exist before the Language menu can point at them, and a menu
 * gets its caption before items are appended to it. Menus, containers and the tab order hold plain
 * pointers to the form's own members, so they are good only while the form lives and stays in
 * place. Two lookups pair menu items with their meaning, one for languages and one for announce
 * intervals, and the constructor uses the second itself.
 */
#include "core/form/frm_zuno.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "core/form/design_fonts.h"

namespace zuno {
namespace {

// Replaces the item list as well as the caption. Called with a caption alone it leaves the menu
// with no items, so a menu filled by push_back must be captioned first.
void Caption(MenuItem& m, std::string_view caption, std::vector<MenuItem*> items = {}) {
  m.SetCaption(std::string(caption));
  m.items = std::move(items);
}

// The window's display labels: single border, centred text.
void BoxedLabel(Label& l, const char* caption, int left, int top, int width, int height, Color fore,
                Color back) {
  l.SetCaption(caption);
  l.Move(left, top, width, height);
  l.SetForeColor(fore);
  l.SetBackColor(back);
  l.SetBorder(true);
  l.SetAlignment(Align::Center);
}

}  // namespace

frmZUNO::frmZUNO() {
  // The two literals are joined at compile time, so ZUNO_RELEASE has to expand to a string
  // literal.
  window.SetCaption("ZUNO " ZUNO_RELEASE);
  window.Move(1605, 2475, 7920, 5265);
  window.SetForeColor(0xFFC080);

  BoxedLabel(lblAMPM, "AM/PM", 0, 0, 1110, 345, 0x0000FF, 0xFFFFFF);
  lblAMPM.SetAutoSize(true);
  lblAMPM.SetFont({kMincho, 14.25, true, true});
  BoxedLabel(lblTime, "00:00:00", 0, 360, 2565, 555, 0x0000FF, 0xFFFFFF);
  lblTime.SetFont({kMincho, 24, true, true});

  Picture1.Move(3120, 0, 1245, 900);
  Picture1.SetVisible(false);
  Picture1.SetBackColor(0xFFFFFF);

  // The dial, bottom to top: disc, minute hand, hour hand, the four marks,
  // second hand, centre cap. The second hand must cross over the marks and the
  // cap hide where the hands meet.
  Picture1.Hold({&Shape1, &Line1[1], &Line1[0], &Shape2[0], &Shape2[1], &Shape2[2], &Shape2[3],
                 &Line1[2], &Shape2[4]});
  // The dial's look; its places come from the dial layout at start-up.
  Shape1.SetKind(ShapeKind::Circle);
  Shape1.SetSolid(true);
  Shape1.SetFillColor(0x8080FF);
  Shape1.SetBorderColor(0x0000C0);
  Shape1.SetBorderWidth(2);
  Shape1.Move(120, 60, 735, 735);
  // All five get the same size at 0,0; only the dial layout gives them their real places.
  for (auto& s : Shape2) {
    s.SetKind(ShapeKind::Circle);
    s.SetSolid(true);
    s.Move(0, 0, 135, 135);
  }
  // Only mark 0 and the centre cap, index 4, are coloured here; marks 1 to 3 keep the colours a
  // Shape starts with.
  Shape2[0].SetFillColor(0xFFC0FF);
  Shape2[0].SetBorderColor(0xFFC0FF);
  Shape2[4].SetFillColor(kButtonFace);
  Shape2[4].SetBorderColor(kButtonFace);
  // Index 0 is the hour hand, 1 the minute hand and 2 the second hand, which alone gets a colour
  // of its own.
  for (int i = 0; i < 3; ++i) Line1[i].SetBorderColor(i == 2 ? 0xFF0000 : 0xC0FFC0);

  BoxedLabel(lblAlarmTime, "alarm OFF", 120, 960, 735, 495, 0xFF0000, 0xFFFFFF);
  cmbLanguage.Move(960, 960, 1335, 300);
  BoxedLabel(lblLanguage, "language", 960, 960, 1095, 255, 0xC0C0FF, kDefaultColor);
  BoxedLabel(lblTimeInterval, "Time Interval  1min", 960, 1320, 1335, 495, 0x000080, 0xFFFFFF);

  cmbTimeInt.Move(960, 1560, 1335, 300);
  // Entries go in by table order, the same order Intervals() uses, so entry 4 is "5min" in both.
  for (const IntervalDesign& i : kIntervals) cmbTimeInt.AddItem(std::string(i.caption));
  // This text is no caption in kIntervals, and by that table's rule such text stands for no
  // announcements.
  cmbTimeInt.SetText("Combo1");

  cmdNowTime.SetCaption("Time");
  cmdNowTime.Move(0, 1560, 885, 375);
  // One of four default buttons on this form. The other three are hidden at first, by themselves
  // or with their frame, which leaves Enter to this one.
  cmdNowTime.SetDefault(true);
  cmdNowTime.SetBackColor(0xC0C0C0);
  cmdNowTime.SetFont({kGothic, 14.25, true, false});

  fraAlarmSet.SetCaption("24hors Style");
  fraAlarmSet.Move(0, 2040, 3375, 2775);
  fraAlarmSet.SetVisible(false);
  fraAlarmSet.SetBackColor(0xC0FFFF);

  // The list type is spelled out because the pointers are of different control classes, and a bare
  // braced list could not be deduced; Placed is their common base.
  for (Placed* c : std::initializer_list<Placed*>{&txtAlarmTime, &chkAlarmOn, &Label1, &cmdAlrmOK,
                                                  &cmdAlarmCancel, &cmdAlarmTime})
    c->container = &fraAlarmSet;
  txtAlarmTime.SetText("8:00");
  txtAlarmTime.SetAlignment(Align::Center);
  txtAlarmTime.Move(120, 240, 975, 285);
  // The box is only 255 wide, room for the tick; the wording the user reads is in Label1 beside
  // it.
  chkAlarmOn.SetCaption("Check1");
  chkAlarmOn.Move(120, 600, 255, 180);
  chkAlarmOn.SetBackColor(0xC0FFFF);
  Label1.SetCaption("alarm ON");
  Label1.Move(360, 600, 855, 195);
  Label1.SetBackColor(0xC0FFC0);
  Label1.SetAlignment(Align::Center);
  cmdAlrmOK.SetCaption("O.K.");
  cmdAlrmOK.Move(0, 840, 495, 255);
  cmdAlarmCancel.SetCaption("Cencel");
  cmdAlarmCancel.Move(600, 840, 735, 255);
  cmdAlarmTime.SetCaption("Time");
  cmdAlarmTime.Move(240, 1200, 855, 255);

  cmdAlarmStop.SetCaption("Stop");
  cmdAlarmStop.Move(4560, 0, 2775, 1215);
  cmdAlarmStop.SetFont({kGothic, 48, true, false});
  cmdAlarmStop.SetVisible(false);

  // Beside Stop while the alarm rings (StartAlarm places both).
  cmdAlarmSnooze.SetCaption("Snooze");
  // Stop runs from 0 to 1215, so this top puts Snooze directly under it, at the same left edge.
  cmdAlarmSnooze.Move(4560, 1215, 975, 735);
  cmdAlarmSnooze.SetFont({kGothic, 14.25, true, false});
  cmdAlarmSnooze.SetVisible(false);
  cmdAlarmSnooze.accessKey = "S";
  // Belongs to the alarm frame like the controls in the loop above, but has its own hidden state.
  // It stands right of cmdAlarmTime, which ends at 240 + 855 = 1095.
  cmdSnoozeEnd.container = &fraAlarmSet;
  cmdSnoozeEnd.SetCaption("End Snooze");
  cmdSnoozeEnd.Move(1200, 1200, 1335, 255);
  cmdSnoozeEnd.SetVisible(false);

  // The quiet hours typed as a span; laid over the window as the alarm
  // frame is (start-up places it).
  fraQuietSet.SetCaption("Quiet Hours");
  // The same rectangle as fraAlarmSet, so the two frames would cover each other if both were shown
  // here.
  fraQuietSet.Move(0, 2040, 3375, 2775);
  fraQuietSet.SetVisible(false);
  fraQuietSet.SetBackColor(0xC0FFFF);
  for (Placed* c : std::initializer_list<Placed*>{&txtQuiet, &lblQuietForm, &cmdQuietOK, &cmdQuietCancel})
    c->container = &fraQuietSet;
  // Starts with the first preset, "22:00-07:00". The hint label and the accessible description
  // below repeat that span as literals, so a change of format has to reach them too.
  txtQuiet.SetText(std::string(kQuietPresets[0]));
  txtQuiet.SetAlignment(Align::Center);
  txtQuiet.Move(120, 240, 1575, 285);
  lblQuietForm.SetCaption("from-to, as 22:00-07:00");
  lblQuietForm.Move(120, 600, 2175, 195);
  lblQuietForm.SetBackColor(0xC0FFFF);
  cmdQuietOK.SetCaption("O.K.");
  cmdQuietOK.Move(0, 840, 495, 255);
  cmdQuietCancel.SetCaption("Cancel");
  cmdQuietCancel.Move(600, 840, 735, 255);

  cmdAlarmTest.SetCaption("AlarmTest");
  cmdAlarmTest.Move(5160, 2640, 975, 255);
  cmdAlarmTest.SetVisible(false);

  cmdStopTest.SetCaption("Stop");
  cmdStopTest.Move(4560, 3600, 2535, 735);
  cmdStopTest.SetFont({kGothic, 24, true, false});

  cmdTest.SetCaption("Test");
  cmdTest.Move(4440, 1320, 540, 330);
  cmdTest.SetVisible(false);
  cmdOpen.SetCaption("Open");
  cmdOpen.Move(5040, 1320, 540, 330);
  cmdOpen.SetVisible(false);

  mmctlWavFile.Move(6000, 1440, 405, 660);
  mmctlWavFile.SetVisible(false);

  // Timer1 and Timer2 are the only timers enabled here. tmrAlarmInt and tmrTest get just an
  // interval, and tmrChime is not touched at all.
  Timer1.SetInterval(1000);
  Timer1.SetEnabled(true);
  Timer2.SetInterval(1000);
  Timer2.SetEnabled(true);
  tmrAlarmInt.SetInterval(1000);
  tmrTest.SetInterval(1);

  Caption(mnuLangSet, "Language Set");
  Caption(mnuSaveSet, "Save Setting");
  Caption(mnuInfo, "Info.");
  Caption(sep, "-");
  Caption(mnuEndSaveSet, "End(Save Setting)");
  Caption(mnuEnd, "End");
  Caption(mnuFile, "File", {&mnuLangSet, &mnuSaveSet, &mnuInfo, &sep, &mnuEndSaveSet, &mnuEnd});

  for (int i = 0; i < kSlotCount; ++i) {
    const std::string slotName(kSlots[static_cast<size_t>(i)].slotName);
    // mnuSlot is a deque because adding at its end leaves references to the earlier items valid; a
    // growing vector would move them and break pointers to them. The loop also makes the position
    // equal the slot number, which SlotItem() relies on.
    mnuSlot.emplace_back(*this, "mnu" + slotName);
    mnuSlot.back().SetCaption(slotName);
  }
  // Needs the loop above, since the deque is empty until then.
  mnuSlot[0].SetChecked(true);
  Caption(mnuSeparation, "-");
  Caption(mnuUser00, kRandomCaption);
  mnuLanguage.SetCaption("Language");
  // The menu takes the slots, then the separator, then Random. The separator appears only here;
  // LanguageItems() leaves it out because it carries no language.
  for (auto& m : mnuSlot) mnuLanguage.items.push_back(&m);
  mnuLanguage.items.push_back(&mnuSeparation);
  mnuLanguage.items.push_back(&mnuUser00);

  const std::vector<Interval> intervals = Intervals();
  // Item and caption meet through the shared index: at 1, mnu0Min is captioned "1hour" and stands
  // for 60 minutes.
  for (std::size_t i = 0; i < intervals.size(); ++i) Caption(*intervals[i].item, kIntervals[i].caption);
  Caption(mnuTimeAnounce, "Time Announce Interval");
  for (const Interval& i : intervals) mnuTimeAnounce.items.push_back(i.item);
  Caption(mnuAlarmOn, "AlarmON");
  Caption(mnuAlarmTime, "Time");
  // Choice i belongs to kSnoozeLengths[i], and the captions come out as Off, 5min, 10min, 15min
  // and 30min. None is ticked here, although snoozeMin starts at 5.
  for (std::size_t i = 0; i < kSnoozeLengths.size(); ++i)
    mnuSnoozeLength[static_cast<int>(i)].SetCaption(kSnoozeLengths[i] == 0 ? "Off" : std::to_string(kSnoozeLengths[i]) + "min");
  Caption(mnuSnooze, "Snooze");
  for (auto& m : mnuSnoozeLength) mnuSnooze.items.push_back(&m);
  Caption(mnuSnoozeEnd, "Stop Snooze");
  // Matches snoozeUntilMs, which starts at INT64_MIN: there is no snooze to stop yet.
  mnuSnoozeEnd.SetEnabled(false);
  Caption(mnuAlamSet, "Alarm", {&mnuAlarmOn, &mnuAlarmTime, &mnuSnooze, &mnuSnoozeEnd});
  Caption(mnuQuietOff, "Off");
  // Agrees with quietHours, which starts empty, meaning no quiet hours; the Chime menu's Off below
  // likewise goes with an empty chimeClip.
  mnuQuietOff.SetChecked(true);
  for (std::size_t i = 0; i < kQuietPresets.size(); ++i)
    mnuQuietSpan[static_cast<int>(i)].SetCaption(std::string(kQuietPresets[i]));
  Caption(mnuQuietCustom, "Custom...");
  // Only Off is given here; the presets and then Custom are appended, so Custom stays last however
  // many presets there are.
  Caption(mnuQuiet, "Quiet Hours", {&mnuQuietOff});
  for (auto& m : mnuQuietSpan) mnuQuiet.items.push_back(&m);
  mnuQuiet.items.push_back(&mnuQuietCustom);
  Caption(mnuChimeOff, "Off");
  mnuChimeOff.SetChecked(true);
  Caption(mnuChimeClip, "Clip...");
  Caption(mnuChime, "Chime", {&mnuChimeOff, &mnuChimeClip});
  // Step i belongs to kVolumeSteps[i], from "100%" down to "10%".
  for (std::size_t i = 0; i < kVolumeSteps.size(); ++i)
    mnuVolumeStep[static_cast<int>(i)].SetCaption(std::to_string(kVolumeSteps[i]) + "%");
  Caption(mnuVolume, "Volume");
  for (auto& m : mnuVolumeStep) mnuVolume.items.push_back(&m);
  Caption(mnuHour, "Hour");
  Caption(mnuHourCont, "Hour(Cont)");
  Caption(mnuMin, "Min");
  Caption(mnuMinCont, "Min(Cont)");
  Caption(mnuTest, "Test", {&mnuHour, &mnuHourCont, &mnuMin, &mnuMinCont});
  Caption(mnuAnalog, "Analog");
  Caption(mnuDigital, "Digital");
  Caption(mnuType, "Type", {&mnuAnalog, &mnuDigital});
  Caption(mnuSetting, "Setting", {&mnuTimeAnounce, &mnuQuiet, &mnuChime, &mnuAlamSet, &mnuTest, &mnuType, &mnuVolume});

  menuBar = {&mnuFile, &mnuLanguage, &mnuSetting};

  mnuSaveSet.shortcut = "Ctrl+S";
  mnuEnd.shortcut = "Ctrl+Q";
  mnuLangSet.shortcut = "Ctrl+L";
  mnuInfo.shortcut = "F1";

  // Enter and Escape act on what the user sees: the alarm frame's O.K. and
  // Cencel while it is open, Stop while the alarm rings.
  cmdAlrmOK.SetDefault(true);
  cmdAlarmCancel.SetCancel(true);
  cmdAlarmStop.SetDefault(true);
  // Stop is both default and cancel button, so Enter and Escape alike end a ringing alarm.
  cmdAlarmStop.SetCancel(true);
  cmdQuietOK.SetDefault(true);
  cmdQuietCancel.SetCancel(true);

  // For screen readers: what each control is where its caption does not say.
  lblAMPM.SetAccessibleName("AM or PM");
  lblTime.SetAccessibleName("Time");  // and the time, once there is one
  lblTime.SetAccessibleDescription("The time of day; click it for the analog clock");
  Picture1.SetAccessibleName("Analog clock");
  Picture1.SetAccessibleDescription("Click it for the digital clock");
  lblAlarmTime.SetAccessibleName("Alarm");
  lblAlarmTime.SetAccessibleDescription("Click it to set the alarm");
  cmbLanguage.SetAccessibleName("Language");
  cmbLanguage.SetAccessibleDescription("The voice that speaks the time");
  lblLanguage.SetAccessibleName("Language");
  lblTimeInterval.SetAccessibleName("Announcement interval");
  cmbTimeInt.SetAccessibleName("Time interval");
  cmbTimeInt.SetAccessibleDescription("How often the time is announced");
  cmdNowTime.SetAccessibleName("Speak the time");
  cmdNowTime.SetAccessibleDescription(kTimeButtonDescription);
  fraAlarmSet.SetAccessibleName("Alarm, 24-hour time");
  txtAlarmTime.SetAccessibleName("Alarm time");
  txtAlarmTime.SetAccessibleDescription("Hours and minutes, 24-hour, as 7:30");
  // Reads the caption back from Label1, so it must run after that caption is set, and the spoken
  // name matches the visible wording.
  chkAlarmOn.SetAccessibleName(Label1.Caption());
  cmdAlrmOK.SetAccessibleName("OK");
  cmdAlarmCancel.SetAccessibleName("Cancel");
  cmdAlarmTime.SetAccessibleName("Speak the alarm time");
  cmdAlarmStop.SetAccessibleName("Stop the alarm");
  cmdAlarmSnooze.SetAccessibleName("Snooze the alarm");
  cmdSnoozeEnd.SetAccessibleName("End the snooze");
  fraQuietSet.SetAccessibleName("Quiet hours");
  txtQuiet.SetAccessibleName("Quiet hours");
  txtQuiet.SetAccessibleDescription("From and to, 24-hour, as 22:00-07:00");
  cmdQuietOK.SetAccessibleName("OK");
  cmdQuietCancel.SetAccessibleName("Cancel");
  cmdStopTest.SetAccessibleName("Stop the voice test");

  // One flat list for the whole form, including controls that start hidden: the main controls, the
  // alarm frame, the two ring buttons, the quiet hours frame, then the test's Stop. The hidden
  // cmdAlarmTest, cmdTest and cmdOpen are not in it.
  tabOrder = {&cmbLanguage, &cmdNowTime,     &cmbTimeInt,   &txtAlarmTime, &chkAlarmOn,
              &cmdAlrmOK,   &cmdAlarmCancel, &cmdAlarmTime, &cmdSnoozeEnd, &cmdAlarmStop,
              &cmdAlarmSnooze, &txtQuiet, &cmdQuietOK, &cmdQuietCancel, &cmdStopTest};
}

// Builds a new list on each call, with slot i at index i and Random after the last slot. The
// pointers lead to the form's own items, so a tick set through them shows in the menu.
std::vector<MenuItem*> frmZUNO::LanguageItems() {
  std::vector<MenuItem*> v;
  for (auto& m : mnuSlot) v.push_back(&m);
  v.push_back(&mnuUser00);
  return v;
}

std::vector<frmZUNO::Interval> frmZUNO::Intervals() {
  MenuItem* const items[] = {&mnuNothing, &mnu0Min, &mnu1Min, &mnu2Min, &mnu5Min, &mnu10Min, &mnu15Min, &mnu30Min};
  // Checks only the number of items. Their order must be kept by hand: two swapped pointers would
  // still compile, and each item would then get the other's caption and minutes.
  static_assert(sizeof items / sizeof items[0] == kIntervals.size(), "one item for each interval, in its order");
  std::vector<Interval> v;
  for (std::size_t i = 0; i < kIntervals.size(); ++i) v.push_back({items[i], kIntervals[i].minutes});
  return v;
}

}  // namespace zuno
