#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/app/faces.h"
#include "core/app/time_of_day.h"
#include "core/app/zuno.h"
#include "core/languages/languages.h"
#include "core/schedule/schedule.h"
#include "core/settings/settings_file.h"

namespace zuno {
namespace {

void ApplyInterval(Zuno& z, const std::string& value) {
  frmZUNO& f = z.frm;
  for (MenuItem* item : {&f.mnu0Min, &f.mnu1Min, &f.mnu2Min, &f.mnu5Min, &f.mnu10Min, &f.mnu15Min, &f.mnu30Min})
    if (item->Caption() == value) return IntervalCommand(z, *item);
  IntervalCommand(z, f.mnuNothing);
}

void ApplyLanguage(Zuno& z, const std::string& value) {
  frmZUNO& f = z.frm;
  if (value == "User00") return SelectLanguage(z, f.mnuUser00);
  for (int i = 0; i < kSlotCount; ++i)
    if (kSlots[static_cast<size_t>(i)].slotName == value) return SelectLanguage(z, f.SlotItem(i));
  SelectLanguage(z, f.SlotItem(0));
}

// The slot whose key head ("*" + stem + "oN"/"oF") this is, or -1.
int SlotOfHead(const std::string& head, bool& enabled) {
  if (head.size() != 7 || head[0] != '*') return -1;
  const std::string switchPart = head.substr(5, 2);
  if (switchPart != "oN" && switchPart != "oF") return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    if (head.compare(1, 4, kSlots[static_cast<size_t>(i)].stem) == 0) {
      enabled = switchPart == "oN";
      return i;
    }
  }
  return -1;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void ApplySetting(Zuno& z, const std::string& head, const std::string& value, const std::string& tail) {
  frmZUNO& f = z.frm;
  bool enabled = false;
  if (head == "*ClockT") {
    if (value == "Digital") ShowDigital(z);
    if (value == "Analog") ShowAnalog(z);
  } else if (head == "*TimeIn") {
    ApplyInterval(z, value);
  } else if (head == "*Langua") {
    ApplyLanguage(z, value);
  } else if (head == "*AlrmoN") {
    if (value == "oN" || value == "on" || value == "On" || value == "ON") ToggleAlarm(z);
  } else if (head == "*AlmTim") {
    // An empty or unreadable time leaves the alarm time as it was.
    const std::string formatted = FormatHhMm(value);
    if (formatted.empty()) return;
    f.alarmTime = formatted;
    if (f.mnuAlarmOn.Checked()) f.lblAlarmTime.SetCaption("alarm " + f.alarmTime);
    f.txtAlarmTime.SetText(f.alarmTime);
  } else if (int slot = SlotOfHead(head, enabled); slot >= 0) {
    if (enabled) {
      ActivateLanguage(z, slot, value);
      z.lanSet.Combo1[slot].SetText(tail);
    } else {
      z.lanSet.txtLanFolder[slot].SetText(value);
    }
  }
}

void LoadSettingsText(Zuno& z, const std::string& bytes) {
  const std::vector<std::string> lines = SplitLines(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] != '*') continue;
    if (i + 1 >= lines.size()) break;  // a key with no value line
    const std::string head = line.substr(0, 7);
    const std::string tail = line.size() <= 2 ? line : line.substr(line.size() - 2);
    ApplySetting(z, head, lines[i + 1], tail);
    ++i;
  }
}

void LoadSettings(Zuno& z) {
  // Only a regular file: a folder or a pipe by that name must not stop start-up.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(z.settingsFile, ec)) return;
  std::string bytes;
  try {
    std::ifstream in(z.settingsFile, std::ios::binary);
    if (!in) return;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return;
  } catch (const std::exception&) {
    return;  // unreadable: keep the start-up state
  }
  LoadSettingsText(z, bytes);
}

}  // namespace zuno
