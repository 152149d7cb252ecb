#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/time_of_day.h"
#include "core/app/zuno.h"
#include "core/settings/settings_file.h"

namespace zuno {
namespace {

void Pair(std::string& out, const std::string& key, const std::string& value) {
  out += key + "\r\n" + value + "\r\n";
}

std::string IntervalName(frmZUNO& f) {
  for (MenuItem* item : {&f.mnu0Min, &f.mnu1Min, &f.mnu2Min, &f.mnu5Min, &f.mnu10Min, &f.mnu15Min, &f.mnu30Min})
    if (item->Checked()) return item->Caption();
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

// Writes all of data to fd; false with errno set on failure.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Replaces path by data without ever leaving it shortened: temp file in the
// same folder, flushed to disk, then renamed over. Empty on success, else
// the reason.
std::string ReplaceFile(const std::string& path, const std::string& data) {
  std::string temp = path + ".tmpXXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  // The new file keeps the old one's permissions (mkstemp makes it private).
  struct stat old {};
  ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  std::string reason;
  if (!WriteAll(fd, data) || ::fsync(fd) != 0) reason = std::strerror(errno);
  if (::close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  if (reason.empty() && ::rename(temp.c_str(), path.c_str()) != 0) reason = std::strerror(errno);
  if (!reason.empty()) {
    ::unlink(temp.c_str());
    return reason;
  }
  // Make the rename itself durable.
  const int dir = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return "";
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
  const std::string reason = ReplaceFile(z.settingsFile, SettingsText(z));
  if (reason.empty()) return true;
  MessageBox box;
  box.title = kAppTitle;
  box.icon = BoxIcon::Warning;
  box.text = "The settings could not be saved to " + z.settingsFile + ":\r" + reason +
             "\rThe file keeps the settings it had.";
  z.os.boxes.Show(box);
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
