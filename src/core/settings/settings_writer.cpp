#include <string>

#include "core/form/zuno.h"
#include "core/form/app_title.h"
#include "core/form/time_of_day.h"
#include "core/settings/settings_file.h"
#include "core/settings/user_file.h"

namespace zuno {
namespace {

void Pair(std::string& out, const std::string& key, const std::string& value) {
  out += key + "\r\n" + value + "\r\n";
}

std::string IntervalName(frmZUNO& f) {
  for (const frmZUNO::Interval& i : f.Intervals())
    if (i.minutes != -1 && i.item->Checked()) return i.item->Caption();
  return "Nothing";
}

std::string LanguageName(frmZUNO& f) {
  // Own order: the named slots, Random, then the user slots.
  for (int i = 0; i < 9; ++i)
    if (f.SlotItem(i).Caption() == f.curFolder) return std::string(kSlots[static_cast<size_t>(i)].slotName);
  if (f.mnuUser00.Caption() == f.curFolder) return "User00";
  for (int i = 9; i < kSlotCount; ++i)
    if (f.SlotItem(i).Caption() == f.curFolder) return std::string(kSlots[static_cast<size_t>(i)].slotName);
  return "Programer";
}

}  // namespace

std::string SettingsText(Zuno& z) {
  frmZUNO& f = z.frm;
  std::string out;
  Pair(out, "*ClockType", f.lblTime.Visible() ? "Digital" : (f.Picture1.Visible() ? "Analog" : "Digital"));
  Pair(out, "*TimeInterval", IntervalName(f));
  for (int i = 0; i < kSlotCount; ++i) {
    const std::string stem(kSlots[static_cast<size_t>(i)].stem);
    const MenuItem& item = f.SlotItem(i);
    if (item.Enabled())
      Pair(out, "*" + stem + "oN" + z.lanSet.Combo1[i].Text(), item.Caption());
    else
      Pair(out, "*" + stem + "oFF", z.lanSet.txtLanFolder[i].Text());
  }
  Pair(out, "*Language", LanguageName(f));
  Pair(out, "*AlrmoN", f.mnuAlarmOn.Checked() ? "oN" : "oFF");
  Pair(out, "*AlmTim", FormatHhMm(f.alarmTime));
  return out;
}

bool SaveSettings(Zuno& z) {
  // The mark is the user's editor's choice; files without one stay without.
  const std::string mark = StartsWithByteOrderMark(z.settingsFile) ? std::string(kUtf8Bom) : "";
  const FileWrite written = WriteUserFile(z.settingsFile, mark + SettingsText(z));
  if (written.error.empty()) return true;
  std::string name = z.settingsFile;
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
