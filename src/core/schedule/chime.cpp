#include "core/schedule/chime.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/form/app_title.h"
#include "core/form/slot_table.h"
#include "core/form/zuno.h"
#include "core/schedule/quiet_hours.h"
#include "core/schedule/schedule.h"
#include "core/speech/speak_time.h"
#include "core/speech/volume.h"

namespace zuno {
namespace {

constexpr std::int64_t kNone = INT64_MIN;
constexpr std::int64_t kMinuteMs = 60000;
constexpr int kMinutesPerDay = 24 * 60;
// The chime's timer ticks each second at its phase; a tick this much ahead
// of the chime's call or more is one of the seconds before it.
constexpr std::int64_t kEarlyTickMs = 500;

// The instant the chime of the announcement made ready is started at.
std::int64_t ChimeCallMs(const frmZUNO& f) { return f.nextAnnounceMs - f.chimeMs - kChimeCallAheadMs; }

// The minute of the day a local reading (ms) falls in.
int MinuteOfDay(std::int64_t localMs) {
  return static_cast<int>(((FloorDiv(localMs, kMinuteMs) % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ShowChimeChoice(Zuno& z) {
  frmZUNO& f = z.frm;
  f.mnuChimeOff.SetChecked(f.chimeClip.empty());
  f.mnuChimeClip.SetChecked(!f.chimeClip.empty());
  f.mnuChimeClip.SetCaption(f.chimeClip.empty() ? "Clip..." : "Clip (" + FileNameOf(f.chimeClip) + ")...");
}

void Tell(Zuno& z, const std::string& text) {
  MessageBox box;
  box.title = kAppTitle;
  box.icon = BoxIcon::Warning;
  box.text = text;
  z.platform.boxes.Show(box);
}

void ChooseChime(Zuno& z) {
  CommonDialog& dlg = z.frm.cmndlgChime;
  dlg.filter = "WAV file(*.wav)|*.wav|All files (*.*)|*.*|";
  dlg.filterIndex = 1;
  dlg.ShowOpen();
  if (dlg.fileName.empty()) return;  // cancelled: the chime stays as it was
  const std::string chosen = dlg.fileName;
  // A line break would end the settings' value line.
  if (chosen.find_first_of("\r\n") != std::string::npos) {
    Tell(z, "A file whose name holds a line break cannot be the chime.");
    return;
  }
  const std::int64_t ms = z.platform.player.ClipMs(chosen);
  if (ms <= 0) {
    Tell(z, "This clip cannot be played, so it cannot be the chime:\r" + chosen);
    return;
  }
  if (ms > kMaxChimeMs) {
    Tell(z, "A chime may last at most " + std::to_string(kMaxChimeMs / 1000) + " seconds; this clip lasts " +
                std::to_string((ms + 500) / 1000) + ":\r" + chosen);
    return;
  }
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  SetChimeClip(z, ec ? chosen : RelativeClipPath(chosen, here.string()));
}

// The clip the output is woken for: only its format counts. The chime, or
// else the hour clip of the current language (for Random, of the first in
// its list: they are alike as a rule).
std::string WakeClip(Zuno& z) {
  frmZUNO& f = z.frm;
  if (f.chimeMs > 0) return f.chimeClip;
  std::string folder = f.curFolder;
  if (folder == kRandomCaption) folder = f.cmbLanguage.ListCount() > 0 ? f.cmbLanguage.List()[0] : "";
  if (folder.empty()) return "";
  const int hour = f.nextAnnounceMinute / 60 % 12;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", hour == 0 ? 12 : hour);
  return ClipPath(folder, {digits, "h.wav"});
}

}  // namespace

std::string RelativeClipPath(const std::string& chosen, const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path path(chosen);
  if (!path.is_absolute() || !fs::path(folder).is_absolute()) return chosen;
  const fs::path relative = path.lexically_normal().lexically_relative(fs::path(folder).lexically_normal());
  return relative.empty() ? chosen : relative.generic_string();
}

void ConnectChime(Zuno& z) {
  frmZUNO& f = z.frm;
  f.mnuChime.click = [] {};
  f.mnuChimeOff.click = [&z] { SetChimeClip(z, ""); };
  f.mnuChimeClip.click = [&z] { ChooseChime(z); };
  f.cmndlgChime.AttachDialog(&z.platform.fileDialog);
  f.tmrChime.tick = [&z] { ChimeTick(z); };
}

void SetChimeClip(Zuno& z, const std::string& clip) {
  frmZUNO& f = z.frm;
  f.chimeClip = clip.find_first_of("\r\n") == std::string::npos ? clip : "";
  f.nextAnnounceMs = kNone;  // made ready again, with the new chime
  f.tmrChime.SetEnabled(false);
  ShowChimeChoice(z);
}

void ReadyNextAnnouncement(Zuno& z, const LocalTime& now) {
  frmZUNO& f = z.frm;
  const std::int64_t nowMs = UtcMs(now);
  // The next minute's first instant, as the local clock turns to it.
  const std::int64_t localNext = (FloorDiv(LocalMs(now), kMinuteMs) + 1) * kMinuteMs;
  const std::int64_t at = localNext - now.utcOffsetSeconds * 1000LL;
  const int minuteOfDay = MinuteOfDay(localNext);
  const bool announced = IsAnnounceMinute(f, minuteOfDay % 60) && !IsQuietMinute(z, minuteOfDay);
  if (!announced) {
    f.nextAnnounceMs = kNone;
    f.tmrChime.SetEnabled(false);
    return;
  }
  if (f.nextAnnounceMs != at) {
    f.nextAnnounceMs = at;
    // Spoken as the clock will read then: a zone's change may fall on it.
    f.nextAnnounceMinute = MinuteOfDay(at + z.platform.clock.UtcOffsetSecondsAt(at) * 1000LL);
    f.announceWoken = false;
    // Measured afresh for each announcement: the user may have replaced
    // the file since.
    const std::int64_t ms = f.chimeClip.empty() ? 0 : z.platform.player.ClipMs(f.chimeClip);
    f.chimeMs = ms <= kMaxChimeMs ? ms : 0;
    f.tmrChime.SetEnabled(false);
    if (f.chimeMs > 0) {
      const std::int64_t call = ChimeCallMs(f);
      f.tmrChime.SetSecondPhaseMs(static_cast<int>(call - FloorDiv(call, 1000) * 1000));
      f.tmrChime.SetEnabled(true);
    }
  }
  const std::int64_t firstSound = f.chimeMs > 0 ? ChimeCallMs(f) : at;
  if (!f.announceWoken && nowMs >= firstSound - kWakeAheadMs && nowMs < at) {
    f.announceWoken = true;
    const std::string clip = WakeClip(z);
    if (!clip.empty()) z.platform.player.WakeOutput(clip, static_cast<int>(at - nowMs) + kWakeHoldAfterMs);
  }
}

void ChimeTick(Zuno& z) {
  frmZUNO& f = z.frm;
  Clock& clock = z.platform.clock;
  const std::int64_t nowMs = UtcMs(clock.Now());
  // Announcements wait while the second tick does (the alarm frame, a
  // voice test).
  if (f.nextAnnounceMs == kNone || f.chimeMs <= 0 || !f.Timer2.Enabled()) {
    f.tmrChime.SetEnabled(false);
    return;
  }
  // The timer ticks each second at the chime's phase: the earlier ones are
  // not its.
  if (nowMs <= ChimeCallMs(f) - kEarlyTickMs) return;
  f.tmrChime.SetEnabled(false);
  const std::int64_t at = f.nextAnnounceMs;
  const std::int64_t minute = MinuteOf(at);
  // Past the minute (a long block): the second tick announces it plainly.
  if (nowMs >= at || minute == f.announcedMinute) return;
  f.announcedMinute = minute;
  ClipPlayer& player = z.platform.player;
  ApplyVolume(z);
  player.BeginUtterance();
  if (player.Open(f.chimeClip)) {
    player.PlayEndingIn(at - UtcMs(clock.Now()));
    player.Stop();
  }
  player.Close();
  LocalTime spoken;
  spoken.hour = f.nextAnnounceMinute / 60;
  spoken.minute = f.nextAnnounceMinute % 60;
  AnnounceTime(z, spoken);
}

}  // namespace zuno
