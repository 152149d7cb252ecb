/*
 * Holds the rules that turn the hour and minute digits into an ordered series of clips, one
 * function per speech type. SpeakByType picks the function through SpeechTypeOf. A rule expects
 * the digits to be cut and the three paths to be set beforehand; it plays those paths or
 * overwrites them with its own file names, so the form ends up holding what was spoken last under
 * each path.
 */
#include "core/speech/speech_types.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/form/zuno.h"
#include "core/form/text.h"
#include "core/speech/speak_time.h"

namespace zuno {
namespace {

// What every rule reads: the prepared clips and the minute's two digits.
struct Rule {
  Zuno& z;
  frmZUNO& f;
  // Read once, when the rule is built, so the digits must be cut before that.
  int tens, units;
  explicit Rule(Zuno& zz)
      : z(zz), f(zz.frm), tens(DigitValue(zz.frm.min10Digit)), units(DigitValue(zz.frm.min01Digit)) {}

  bool HourLeftOut() const { return f.hourWav == kNoHourClip; }
  std::string Clip(std::initializer_list<std::string_view> parts) const { return ClipPath(f.curFolder, parts); }
  void Play(const std::string& path) { PlayClip(z, path); }
  // Plays another clip in place of a prepared one and keeps it there, so the
  // clip diagnostics replay what was spoken.
  void PlayInstead(std::string& prepared, std::initializer_list<std::string_view> parts) {
    prepared = Clip(parts);
    PlayClip(z, prepared);
  }
};

}  // namespace

const SpeechType& SpeechTypeOf(std::string_view code) {
  for (const SpeechType& t : kSpeechTypes)
    if (t.code == code) return t;
  return kSpeechTypes[0];
}

// 05:00 plays the hour alone and 05:05 adds 05m.wav. 05:30 plays 30.wav and then 00m.wav, so a
// voice folder needs a clip for zero units too.
void SpeakJa(Zuno& z) {
  Rule r(z);
  frmZUNO& f = r.f;
  if (!r.HourLeftOut()) r.Play(f.hourWav);
  if (f.min10Digit != "0") r.Play(f.min10Wav);
  if (f.min10Digit != "0" || f.min01Digit != "0") r.Play(f.min01Wav);
}

// After the hour, 05:00 plays oclock.wav, 05:05 plays 0.wav and 05m.wav, 05:10 plays 10.wav, 05:15
// plays 15m.wav, and 05:35 plays 30.wav and 05m.wav.
void SpeakEn(Zuno& z) {
  Rule r(z);
  frmZUNO& f = r.f;
  if (!r.HourLeftOut()) r.Play(f.hourWav);
  if (r.tens == 0) {
    if (r.units != 0) r.PlayInstead(f.min10Wav, {"0.wav"});
  } else if (r.tens == 1) {
    if (r.units != 0)
      r.PlayInstead(f.min10Wav, {"1", f.min01Digit, "m.wav"});
    else
      r.PlayInstead(f.min10Wav, {"10.wav"});
  } else if (r.tens >= 2 && r.tens <= 5) {
    r.Play(f.min10Wav);
  }
  if (r.units == 0) {
    if (r.tens == 0) r.PlayInstead(f.min01Wav, {"oclock.wav"});
  } else if (r.units >= 1 && r.units <= 9) {
    // From 10 to 19 the clip above already holds the units.
    if (r.tens != 1) r.Play(f.min01Wav);
  }
}

void SpeakIt(Zuno& z) {
  Rule r(z);
  frmZUNO& f = r.f;
  if (!r.HourLeftOut()) r.PlayInstead(f.hourWav, {f.hourDigits, ".wav"});
  const bool units = r.units >= 1 && r.units <= 9;
  if (r.tens == 0) {
    if (!units) return;
    // Both clips go through min01Wav, so after 05:05 it holds 05.wav and a replay leaves 00.wav
    // out.
    r.PlayInstead(f.min01Wav, {"00.wav"});
    r.PlayInstead(f.min01Wav, {"0", f.min01Digit, ".wav"});
  } else if (r.tens == 1) {
    r.PlayInstead(f.min10Wav, {"1", f.min01Digit, ".wav"});
  } else if (r.tens >= 2 && r.tens <= 5) {
    r.PlayInstead(f.min10Wav, {f.min10Digit, "0.wav"});
    if (units) r.PlayInstead(f.min01Wav, {"0", f.min01Digit, ".wav"});
  }
}

// 05:21 plays 05.wav, oclock.wav, 01m.wav, 20.wav, while 05:01 ends in 01.wav: units before a ten
// have their own recording.
void SpeakGe(Zuno& z) {
  Rule r(z);
  frmZUNO& f = r.f;
  if (!r.HourLeftOut()) {
    r.PlayInstead(f.hourWav, {f.hourDigits, ".wav"});
    r.PlayInstead(f.hourWav, {"oclock.wav"});
  }
  const bool units = r.units >= 1 && r.units <= 9;
  if (r.tens == 0) {
    if (units) r.PlayInstead(f.min01Wav, {"0", f.min01Digit, ".wav"});
  } else if (r.tens == 1) {
    r.PlayInstead(f.min10Wav, {"1", f.min01Digit, ".wav"});
  } else if (r.tens >= 2 && r.tens <= 5) {
    // Units before tens: "one and twenty".
    if (units) r.PlayInstead(f.min01Wav, {"0", f.min01Digit, "m.wav"});
    r.PlayInstead(f.min10Wav, {f.min10Digit, "0.wav"});
  }
}

// 05:21 plays 01m.wav, 20.wav, oclock.wav, 05.wav. The full hour 05:00 plays 00.wav and 05.wav,
// without oclock.wav.
void SpeakDa(Zuno& z) {
  Rule r(z);
  frmZUNO& f = r.f;
  // Minutes first, hour last.
  if (r.tens == 0) {
    r.PlayInstead(f.min01Wav, {"0", f.min01Digit, ".wav"});
  } else if (r.tens == 1) {
    r.PlayInstead(f.min10Wav, {"1", f.min01Digit, ".wav"});
  } else if (r.tens >= 2 && r.tens <= 5) {
    r.PlayInstead(f.min01Wav, {"0", f.min01Digit, "m.wav"});
    r.PlayInstead(f.min10Wav, {f.min10Digit, "0.wav"});
  }
  if (r.HourLeftOut()) return;
  if (r.tens != 0 || r.units != 0) r.PlayInstead(f.hourWav, {"oclock.wav"});
  r.PlayInstead(f.hourWav, {f.hourDigits, ".wav"});
}

void SpeakTh(Zuno& z) {
  Rule r(z);
  frmZUNO& f = r.f;
  if (!r.HourLeftOut()) {
    // Separate hour clips for the two halves of the day, by what the
    // display shows.
    const std::string& half = f.lblAMPM.Caption();
    // With "AM" on the display 05 becomes 05hAM.wav; under any other caption the prepared 05h.wav
    // is played.
    if (half == "AM" || half == "PM") f.hourWav = r.Clip({f.hourDigits, "h", half, ".wav"});
    r.Play(f.hourWav);
  }
  if (r.tens >= 1 && r.tens <= 5) {
    r.Play(f.min10Wav);
  } else if (r.tens == 0) {
    if (r.units != 0) r.PlayInstead(f.min10Wav, {"0.wav"});
  }
  if (r.units >= 2 && r.units <= 9) {
    r.Play(f.min01Wav);
  } else if (r.units == 1) {
    // One minute has two recordings: 05:21 plays 20.wav and 1m.wav, 05:01 plays 0.wav and 01m.wav.
    r.PlayInstead(f.min01Wav, {r.tens != 0 ? "1m.wav" : "01m.wav"});
  } else if (r.units == 0) {
    if (r.tens != 0) r.Play(f.min01Wav);
  }
}

}  // namespace zuno
