/*
 * Speaks a time by turning it into clip paths and playing them one after another on the form's
 * media device. The Time button, an automatic announcement and the alarm-time button all end in
 * Speak, which runs the steps in a fixed order. The steps pass their results through fields of the
 * form: curFolder, speakText, the digits, the three clip paths and curType.
 */
#include "core/speech/speak_time.h"

#include "core/form/rounding.h"
#include "core/form/text.h"
#include "core/form/time_of_day.h"
#include "core/form/time_text.h"
#include "core/form/zuno.h"
#include "core/speech/volume.h"
#include "core/speech/clip_diagnostics.h"
#include "core/speech/speech_types.h"

namespace zuno {
namespace {

// The steps both speaking commands share; `button` is hidden while it speaks.
void Speak(Zuno& z, Button& button, const std::string& time) {
  frmZUNO& f = z.frm;
  // ResolveRandom overwrites curFolder with the voice it draws; putting the old value back at the
  // end lets the next utterance draw again.
  const std::string saved = f.curFolder;
  // Has to come before PrepareClips and LookUpSpeechType, which build the paths from curFolder and
  // match it against the slot captions.
  ResolveRandom(z);
  button.SetVisible(false);
  ApplyVolume(z);
  z.platform.player.BeginUtterance();
  PrepareClips(z, MakeTimeText(f, time));
  LookUpSpeechType(z);
  SpeakByType(z);
  f.curFolder = saved;
  button.SetVisible(true);
  ShowSoundProblem(z);
}

}  // namespace

void ConnectSpeech(Zuno& z) {
  z.frm.cmdNowTime.click = [&z] { TimeCommand(z); };
  z.frm.cmdAlarmTime.click = [&z] { AlarmTimeCommand(z); };
  ConnectClipDiagnostics(z);
}

void TimeCommand(Zuno& z) { Speak(z, z.frm.cmdNowTime, TimeOfDay(z.platform.clock.Now())); }

void AnnounceTime(Zuno& z, const LocalTime& at) { Speak(z, z.frm.cmdNowTime, TimeOfDay(at)); }

bool SpeakOnRequest(Zuno& z) { return z.frm.cmdNowTime.Press(); }

void AlarmTimeCommand(Zuno& z) {
  const std::string typed = z.frm.txtAlarmTime.Text();
  // Anything but a time of day would cut wrong digits out of the time text.
  if (!IsClockTime(typed)) return;
  Speak(z, z.frm.cmdAlarmTime, typed + ":00");
}

void ResolveRandom(Zuno& z) {
  frmZUNO& f = z.frm;
  if (f.curFolder != kRandomCaption) return;
  const int n = f.cmbLanguage.ListCount();
  if (n == 0) return;
  const double r = z.platform.random.Next();
  // The last entry of the list is not drawn: with n = 4, r * 2.5 stays below 2.5 and rounds to 0,
  // 1 or 2, so r = 0.9 gives 2.25 and index 2.
  long i = RoundHalfEven(r * (n - 1.5));
  if (i < 0) i = 0;  // only for a source outside [0, 1)
  if (i >= n) i = n - 1;
  f.curFolder = f.cmbLanguage.List()[static_cast<size_t>(i)];
}

std::string ClipPath(const std::string& folder, std::initializer_list<std::string_view> parts) {
  std::string path = folder;
  path += '\\';
  for (std::string_view p : parts) path += p;
  return path;
}

// The positions are fixed and count from 1: "AM 05:35:00" gives hour "05", tens "3" and units "5".
void CutDigits(frmZUNO& f) {
  f.hourDigits = Mid(f.speakText, 4, 2);
  f.min10Digit = Mid(f.speakText, 7, 1);
  f.min01Digit = Mid(f.speakText, 8, 1);
}

// For 05:35 the clips are 05h.wav, 30.wav and 05m.wav.
void SetTimeClips(frmZUNO& f, bool withHour) {
  f.hourWav = withHour ? ClipPath(f.curFolder, {f.hourDigits, "h.wav"}) : std::string(kNoHourClip);
  f.min10Wav = ClipPath(f.curFolder, {f.min10Digit, "0.wav"});
  f.min01Wav = ClipPath(f.curFolder, {"0", f.min01Digit, "m.wav"});
}

void PrepareClips(Zuno& z, const std::string& timeText) {
  frmZUNO& f = z.frm;
  f.speakText = timeText;
  CutDigits(f);
  SetTimeClips(f, true);
}

// The first slot in search order with this caption decides. If none matches, curType keeps the
// value it had.
void LookUpSpeechType(Zuno& z) {
  for (int slot : kCaptionSearchOrder) {
    if (z.frm.SlotItem(slot).Caption() == z.frm.curFolder) {
      z.frm.curType = z.lanSet.Combo1[slot].Text();
      return;
    }
  }
}

void ShowSoundProblem(Zuno& z) {
  const std::string problem = z.platform.player.SoundProblem();
  Button& time = z.frm.cmdNowTime;
  // Where a user looks to learn what the button does, sighted or not.
  time.SetToolTipText(problem.empty() ? "" : "No sound: " + problem);
  time.SetAccessibleDescription(problem.empty() ? std::string(kTimeButtonDescription)
                                                : std::string(kTimeButtonDescription) + ". No sound: " + problem);
}

void SpeakByType(Zuno& z) { SpeechTypeOf(z.frm.curType).speak(z); }

void PlayClip(Zuno& z, const std::string& path) {
  MediaDevice& d = z.frm.mmctlWavFile;
  d.SetFileName(path);
  d.SetCommand("OPEN");
  // Returns once the clip has been heard out: the player's blocking play
  // is the wait for its end.
  d.SetCommand("PLAY");
  d.SetCommand("STOP");
  d.SetCommand("CLOSE");
}

}  // namespace zuno
