/*
 * Turns the clock's current state into the settings text and saves it when either of two menu
 * items is clicked. The text is rebuilt from the form's menus, labels and fields on every save, so
 * pairs in the old file that the reader did not apply are not carried over. The reader applies
 * pairs in file order, which makes the order of the lines here part of the format.
 */
#include <string>
#include <string_view>

#include "core/form/zuno.h"
#include "core/form/app_title.h"
#include "core/form/time_of_day.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_keys.h"
#include "core/settings/user_file.h"

namespace zuno {
namespace {

std::string IntervalName(frmZUNO& f) {
  // The check mark of kNoInterval's item is not read: no other mark means it.
  for (const frmZUNO::Interval& i : f.Intervals())
    if (i.minutes != kNoAnnouncements && i.item->Checked()) return i.item->Caption();
  return std::string(kTimeIntervalKey.fallback);
}

// The first slot in kSlotNameOrder whose caption equals curFolder wins, so slots sharing a caption
// are saved under the earlier one's name.
std::string_view LanguageName(const frmZUNO& f) {
  for (int item : kSlotNameOrder)
    if (f.LanguageItem(item).Caption() == f.curFolder) return LanguageItemName(item);
  return kLanguageKey.fallback;
}

std::string_view FaceName(const frmZUNO& f) {
  if (f.lblTime.Visible()) return kDigitalFace;
  return f.Picture1.Visible() ? kAnalogFace : kClockTypeKey.fallback;  // neither shows
}

}  // namespace

std::string SettingsText(Zuno& z) {
  frmZUNO& f = z.frm;
  std::string out = SettingsPair(kClockTypeKey.name, FaceName(f));
  out += SettingsPair(kTimeIntervalKey.name, IntervalName(f));
  for (int i = 0; i < kSlotCount; ++i) {
    const MenuItem& item = f.SlotItem(i);
    // An enabled slot's type goes at the end of the key line, where the reader takes it from; a
    // disabled slot has only its folder to keep.
    if (item.Enabled())
      out += SettingsPair(EnabledSlotKey(i, z.lanSet.Combo1[i].Text()), item.Caption());
    else
      out += SettingsPair(DisabledSlotKey(i), z.lanSet.txtLanFolder[i].Text());
  }
  out += SettingsPair(kLanguageKey.name, LanguageName(f));
  // The switch goes before the time: the reader refreshes the alarm label for a new time only if
  // the alarm is already on.
  out += SettingsPair(kAlarmOnKey.name, f.mnuAlarmOn.Checked() ? kAlarmSwitchOn : kAlarmSwitchOff);
  out += SettingsPair(kAlarmTimeKey.name, FormatHhMm(f.alarmTime));
  // A snoozeMin of 5 equals the fallback and adds nothing; 0 adds "*SnoozeMin" and "0".
  const auto extra = [&out](const SettingsKey& key, const std::string& value) {
    if (value != key.fallback) out += SettingsPair(key.name, value);
  };
  extra(kQuietHoursKey, f.quietHours);
  extra(kVolumeAllKey, std::to_string(f.volumeAll));
  extra(kSnoozeMinKey, std::to_string(f.snoozeMin));
  extra(kChimeClipKey, f.chimeClip);
  return out;
}

bool SaveSettings(Zuno& z) {
  // The mark is the user's editor's choice; files without one stay without.
  const std::string mark = StartsWithByteOrderMark(z.settingsFile) ? std::string(kUtf8Bom) : "";
  const FileWrite written = WriteUserFile(z.settingsFile, mark + SettingsText(z));
  if (written.error.empty()) return true;
  std::string name = z.settingsFile;
  // The target differs from the path when symbolic links were followed, so the box names both.
  if (written.target != z.settingsFile) name += " (a link to " + written.target + ")";
  MessageBox box;
  box.title = kAppTitle;
  box.icon = BoxIcon::Warning;
  box.text = "The settings could not be saved to " + name + ":\r" + written.error + "\r" +
             (written.oldKept ? "The file keeps the settings it had." : "The file could not be put back as it was.");
  z.platform.boxes.Show(box);
  return false;
}

void ConnectSettings(Zuno& z) {
  z.frm.mnuSaveSet.click = [&z] { SaveSettings(z); };
  // Ending after a failed save would lose the settings the user asked to keep.
  z.frm.mnuEndSaveSet.click = [&z] {
    if (SaveSettings(z)) z.End();
  };
}

}  // namespace zuno
