#pragma once
// The main window model: every control with its design values, the menu bar
// and the window's state fields.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/form/common_dialog.h"
#include "core/form/control_array.h"
#include "core/form/controls.h"
#include "core/form/interval_table.h"
#include "core/form/slot_table.h"
#include "core/form/media_device.h"

namespace zuno {

// The clock's own volume, in % of what the clips hold, and the menu's steps.
inline constexpr std::int16_t kFullVolume = 100;
// The menu's steps; a volume of 0 (silent) only the settings file asks for.
inline constexpr std::array<std::int16_t, 10> kVolumeSteps = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
// The snooze's length in minutes, and the Snooze menu's choices (0: off).
inline constexpr std::int16_t kDefaultSnoozeMin = 5;
inline constexpr std::array<std::int16_t, 5> kSnoozeLengths = {0, 5, 10, 15, 30};

// The spans the Quiet Hours menu offers as they are; others are typed.
inline constexpr std::array<std::string_view, 3> kQuietPresets = {"22:00-07:00", "23:00-06:00", "21:00-08:00"};

// What the Time button tells a screen reader it does.
inline constexpr const char* kTimeButtonDescription = "Speaks the time now";

class frmZUNO : public Form {
 public:
  frmZUNO();

  Window window{*this, "frmZUNO"};

  Label lblAMPM{*this, "lblAMPM"};
  Label lblTime{*this, "lblTime"};
  PictureBox Picture1{*this, "Picture1"};
  Shape Shape1{*this, "Shape1"};
  ControlArray<Shape> Shape2{*this, "Shape2", 5};
  ControlArray<Line> Line1{*this, "Line1", 3};
  Label lblAlarmTime{*this, "lblAlarmTime"};
  ComboBox cmbLanguage{*this, "cmbLanguage"};
  Label lblLanguage{*this, "lblLanguage"};
  Label lblTimeInterval{*this, "lblTimeInterval"};
  ComboBox cmbTimeInt{*this, "cmbTimeInt"};
  Button cmdNowTime{*this, "cmdNowTime"};
  Frame fraAlarmSet{*this, "fraAlarmSet"};
  TextBox txtAlarmTime{*this, "txtAlarmTime"};
  CheckBox chkAlarmOn{*this, "chkAlarmOn"};
  Label Label1{*this, "Label1"};
  Button cmdAlrmOK{*this, "cmdAlrmOK"};
  Button cmdAlarmCancel{*this, "cmdAlarmCancel"};
  Button cmdAlarmTime{*this, "cmdAlarmTime"};
  Button cmdAlarmStop{*this, "cmdAlarmStop"};
  Button cmdAlarmSnooze{*this, "cmdAlarmSnooze"};
  Button cmdSnoozeEnd{*this, "cmdSnoozeEnd"};
  Button cmdAlarmTest{*this, "cmdAlarmTest"};
  Button cmdStopTest{*this, "cmdStopTest"};
  Button cmdTest{*this, "cmdTest"};
  Button cmdOpen{*this, "cmdOpen"};
  Frame fraQuietSet{*this, "fraQuietSet"};
  TextBox txtQuiet{*this, "txtQuiet"};
  Label lblQuietForm{*this, "lblQuietForm"};
  Button cmdQuietOK{*this, "cmdQuietOK"};
  Button cmdQuietCancel{*this, "cmdQuietCancel"};
  MediaDevice mmctlWavFile{*this, "mmctlWavFile"};
  CommonDialog cmndlgWavFile{*this, "cmndlgWavFile"};
  CommonDialog cmndlgChime{*this, "cmndlgChime"};
  Timer Timer1{*this, "Timer1"};
  Timer Timer2{*this, "Timer2"};
  Timer tmrAlarmInt{*this, "tmrAlarmInt"};
  Timer tmrTest{*this, "tmrTest"};
  Timer tmrChime{*this, "tmrChime"};

  // File
  MenuItem mnuFile{*this, "mnuFile"};
  MenuItem mnuLangSet{*this, "mnuLangSet"};
  MenuItem mnuSaveSet{*this, "mnuSaveSet"};
  MenuItem mnuInfo{*this, "mnuInfo"};
  MenuItem sep{*this, "sep", 1};
  MenuItem mnuEndSaveSet{*this, "mnuEndSaveSet"};
  MenuItem mnuEnd{*this, "mnuEnd"};
  // Language: the 29 slot items (mnuProgramer ... mnuUser20), then Random.
  MenuItem mnuLanguage{*this, "mnuLanguage"};
  std::deque<MenuItem> mnuSlot;
  MenuItem mnuSeparation{*this, "mnuSeparation", 2};
  MenuItem mnuUser00{*this, "mnuUser00"};
  // Setting
  MenuItem mnuSetting{*this, "mnuSetting"};
  MenuItem mnuTimeAnounce{*this, "mnuTimeAnounce"};
  MenuItem mnuNothing{*this, "mnuNothing"};
  MenuItem mnu0Min{*this, "mnu0Min"};
  MenuItem mnu1Min{*this, "mnu1Min"};
  MenuItem mnu2Min{*this, "mnu2Min"};
  MenuItem mnu5Min{*this, "mnu5Min"};
  MenuItem mnu10Min{*this, "mnu10Min"};
  MenuItem mnu15Min{*this, "mnu15Min"};
  MenuItem mnu30Min{*this, "mnu30Min"};
  MenuItem mnuAlamSet{*this, "mnuAlamSet"};
  MenuItem mnuAlarmOn{*this, "mnuAlarmOn"};
  MenuItem mnuAlarmTime{*this, "mnuAlarmTime"};
  MenuItem mnuSnooze{*this, "mnuSnooze"};
  ControlArray<MenuItem> mnuSnoozeLength{*this, "mnuSnoozeLength", static_cast<int>(kSnoozeLengths.size())};
  MenuItem mnuSnoozeEnd{*this, "mnuSnoozeEnd"};
  MenuItem mnuQuiet{*this, "mnuQuiet"};
  MenuItem mnuQuietOff{*this, "mnuQuietOff"};
  ControlArray<MenuItem> mnuQuietSpan{*this, "mnuQuietSpan", static_cast<int>(kQuietPresets.size())};
  MenuItem mnuQuietCustom{*this, "mnuQuietCustom"};
  MenuItem mnuChime{*this, "mnuChime"};
  MenuItem mnuChimeOff{*this, "mnuChimeOff"};
  MenuItem mnuChimeClip{*this, "mnuChimeClip"};
  MenuItem mnuVolume{*this, "mnuVolume"};
  ControlArray<MenuItem> mnuVolumeStep{*this, "mnuVolumeStep", static_cast<int>(kVolumeSteps.size())};
  MenuItem mnuTest{*this, "mnuTest"};
  MenuItem mnuHour{*this, "mnuHour"};
  MenuItem mnuHourCont{*this, "mnuHourCont"};
  MenuItem mnuMin{*this, "mnuMin"};
  MenuItem mnuMinCont{*this, "mnuMinCont"};
  MenuItem mnuType{*this, "mnuType"};
  MenuItem mnuAnalog{*this, "mnuAnalog"};
  MenuItem mnuDigital{*this, "mnuDigital"};

  std::vector<MenuItem*> menuBar;  // File, Language, Setting

  // The window's timers: whoever runs the clock drives every one of these.
  std::vector<Timer*> Timers() { return {&Timer1, &Timer2, &tmrAlarmInt, &tmrTest, &tmrChime}; }

  // An item of the Time Announce Interval menu and the minutes between
  // announcements it stands for (kNoAnnouncements for kNoInterval).
  struct Interval {
    MenuItem* item;
    std::int16_t minutes;
  };
  // In menu order, the order of kIntervals.
  std::vector<Interval> Intervals();

  MenuItem& SlotItem(int slot) { return mnuSlot.at(static_cast<size_t>(slot)); }
  const MenuItem& SlotItem(int slot) const { return mnuSlot.at(static_cast<size_t>(slot)); }
  // The 30 items of the Language menu that carry a language: slots, then Random.
  std::vector<MenuItem*> LanguageItems();
  // One of them: a slot index, or kRandomItem.
  MenuItem& LanguageItem(int item) { return item == kRandomItem ? mnuUser00 : SlotItem(item); }
  const MenuItem& LanguageItem(int item) const { return item == kRandomItem ? mnuUser00 : SlotItem(item); }

  // State fields.
  std::string curFolder, curType;
  std::string hourWav, min10Wav, min01Wav;
  std::string speakText, hourDigits, min10Digit, min01Digit;
  std::int16_t hour12 = 0;
  float hourAngle = 0, minuteAngle = 0, secondAngle = 0;
  std::string clockText;
  std::int16_t announceMinutes = 0;
  std::string alarmTime;
  std::int16_t alarmRings = 0;
  // The second tick's memory, as instants (INT64_MIN: none): the UTC minute
  // it last announced, the UTC minute of the alarm time it last started the
  // alarm for (a day's first, if the day repeats it), so neither happens
  // twice; and the UTC ms its last tick began at, in which run of Timer2,
  // to tell an alarm whose window went by without a tick.
  std::int64_t announcedMinute = INT64_MIN, alarmStartMinute = INT64_MIN;
  std::int64_t lastTickMs = INT64_MIN;
  unsigned lastTickRun = 0;
  std::string testSavedFolder;
  std::int16_t testAnswer = 0, testStep = 0, testLimit = 0;
  std::int16_t dialX = 0, dialY = 0;
  float twoPi = 0;
  // Beyond the design: the quiet hours as "hh:mm-hh:mm" (empty: none), the
  // clock's own volume in %, the snooze's minutes (0: no snooze), the UTC ms
  // a snoozed alarm rings again at (INT64_MIN: not snoozed), and the share
  // of the volume the ring now sounding gets.
  std::string quietHours;
  std::int16_t volumeAll = kFullVolume;
  std::int16_t snoozeMin = kDefaultSnoozeMin;
  std::int64_t snoozeUntilMs = INT64_MIN;
  double ringShare = 1.0;
  // The chime's clip, as the settings hold it (relative to the clock
  // folder; empty: none), and the next automatic announcement as it was
  // made ready: its instant (UTC ms; INT64_MIN: none), its minute of the
  // day, the chime's length for it (0: no chime), and whether the output
  // has been woken for it.
  std::string chimeClip;
  std::int64_t nextAnnounceMs = INT64_MIN;
  int nextAnnounceMinute = 0;
  std::int64_t chimeMs = 0;
  bool announceWoken = false;
};

}  // namespace zuno
