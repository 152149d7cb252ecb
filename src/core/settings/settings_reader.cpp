#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/faces/faces.h"
#include "core/form/text.h"
#include "core/form/time_of_day.h"
#include "core/form/zuno.h"
#include "core/languages/languages.h"
#include "core/schedule/schedule.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_keys.h"
#include "core/schedule/chime.h"
#include "core/schedule/quiet_hours.h"
#include "core/speech/speech_types.h"
#include "core/speech/volume.h"

namespace zuno {
namespace {

void ApplyLanguage(Zuno& z, const std::string& value) {
  frmZUNO& f = z.frm;
  for (int item : kSlotNameOrder)
    if (LanguageItemName(item) == value) return SelectLanguage(z, f.LanguageItem(item));
  SelectLanguage(z, f.SlotItem(kDefaultLanguageSlot));
}

// Digits only, a few of them: anything else is no setting of a number.
std::optional<int> WholeNumber(const std::string& value) {
  if (value.empty() || value.size() > 5) return std::nullopt;
  int n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The slot whose enabled or disabled key head this is, or -1.
int SlotOfHead(const std::string& head, bool& enabled) {
  for (int i = 0; i < kSlotCount; ++i) {
    for (bool on : {true, false}) {
      if (IsSlotHead(head, i, on)) {
        enabled = on;
        return i;
      }
    }
  }
  return -1;
}

// The line starting at pos, moving pos past its line end.
bool NextLine(std::string_view bytes, std::size_t& pos, std::string_view& line) {
  if (pos >= bytes.size()) return false;
  const std::size_t end = bytes.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) {
    line = bytes.substr(pos);
    pos = bytes.size();
    return true;
  }
  line = bytes.substr(pos, end - pos);
  pos = end + 1;
  if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  return true;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::string_view line; NextLine(bytes, pos, line);) lines.emplace_back(line);
  return lines;
}

void ApplySetting(Zuno& z, const std::string& head, const std::string& value, const std::string& tail) {
  frmZUNO& f = z.frm;
  bool enabled = false;
  if (head == kClockTypeKey.Head()) {
    if (value == kDigitalFace) ShowDigital(z);
    if (value == kAnalogFace) ShowAnalog(z);
  } else if (head == kTimeIntervalKey.Head()) {
    ChooseInterval(z, value);
  } else if (head == kLanguageKey.Head()) {
    ApplyLanguage(z, value);
  } else if (head == kAlarmOnKey.Head()) {
    if (IsAlarmSwitchOn(value)) ToggleAlarm(z);
  } else if (head == kAlarmTimeKey.Head()) {
    // An empty or unreadable time leaves the alarm time as it was.
    const std::string formatted = FormatHhMm(value);
    if (formatted.empty()) return;
    f.alarmTime = formatted;
    if (f.mnuAlarmOn.Checked()) f.lblAlarmTime.SetCaption("alarm " + f.alarmTime);
    f.txtAlarmTime.SetText(f.alarmTime);
  } else if (head == kQuietHoursKey.Head()) {
    SetQuietHours(z, value);
  } else if (head == kVolumeAllKey.Head()) {
    if (const std::optional<int> percent = WholeNumber(value)) SetVolumeAll(z, *percent);
  } else if (head == kSnoozeMinKey.Head()) {
    if (const std::optional<int> minutes = WholeNumber(value)) SetSnoozeMinutes(z, *minutes);
  } else if (head == kChimeClipKey.Head()) {
    SetChimeClip(z, value);
  } else if (int slot = SlotOfHead(head, enabled); slot >= 0) {
    if (enabled) {
      ActivateLanguage(z, slot, value);
      z.lanSet.Combo1[slot].SetText(tail);
    } else {
      z.lanSet.txtLanFolder[slot].SetText(value);
    }
  }
}

void LoadSettingsText(Zuno& z, std::string_view bytes) {
  // Walks the bytes in place: only the pair being applied is copied. A
  // byte-order mark, which some editors put before the first key, is no
  // part of it.
  std::size_t pos = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
  for (std::string_view line; NextLine(bytes, pos, line);) {
    if (line.empty() || line[0] != kKeyMark) continue;
    std::string_view value;
    if (!NextLine(bytes, pos, value)) break;  // a key with no value line
    // A slot's speech type rides at the end of its key: the reason type
    // codes have kSpeechTypeCodeLength letters.
    ApplySetting(z, std::string(KeyHead(line)), std::string(value), Right(line, kSpeechTypeCodeLength));
  }
}

bool ReadSettingsPrefix(const std::string& path, std::string& bytes) {
  bytes.clear();
  // O_NONBLOCK: a pipe by that name must not stop start-up; only a regular
  // file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // One byte past the limit tells a cut file from one that just fits.
  const std::size_t cap = kSettingsReadLimit + 1;
  std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), cap - 1) + 1;
  bytes.resize(size);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got == cap) break;
      bytes.resize(std::min(cap, 2 * got));  // the file grew since fstat
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  if (got > kSettingsReadLimit) {
    // The line the limit cuts is not a line of the file: end after the last
    // complete one.
    bytes.resize(kSettingsReadLimit);
    const std::size_t lastEnd = bytes.find_last_of("\r\n");
    bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
  }
  return true;
}

bool StartsWithByteOrderMark(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  char head[3] = {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool marked = regular && ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                      std::string_view(head, sizeof head) == kUtf8Bom;
  ::close(fd);
  return marked;
}

void LoadSettings(Zuno& z) {
  try {
    std::string bytes;
    if (!ReadSettingsPrefix(z.settingsFile, bytes)) return;  // missing or unreadable: keep the start-up state
    LoadSettingsText(z, bytes);
  } catch (...) {
    // Out of memory part-way: keep what was applied and let start-up go on.
  }
}

}  // namespace zuno
