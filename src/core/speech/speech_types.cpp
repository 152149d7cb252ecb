#include "core/speech/speech_types.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/form/text.h"
#include "core/app/zuno.h"
#include "core/speech/speak_time.h"

namespace zuno {
namespace {

const char kTest[] = "TEST";  // minute tests leave out the hour clip

struct Rule {
  Zuno& z;
  frmZUNO& f;
  int t, u;  // tens and units of the minute
  explicit Rule(Zuno& zz)
      : z(zz), f(zz.frm), t(DigitValue(zz.frm.min10Digit)), u(DigitValue(zz.frm.min01Digit)) {}

  // Appended piece by piece: GCC 12 warns falsely on "literal" + string.
  std::string Clip(std::initializer_list<std::string_view> parts) const {
    std::string path = f.curFolder;
    path += '\\';
    for (std::string_view p : parts) path += p;
    return path;
  }
  bool Testing() const { return f.hourWav == kTest; }
  void Play(const std::string& path) { PlayClip(z, path); }
  void Play(std::string& field, std::initializer_list<std::string_view> parts) {
    field = Clip(parts);
    PlayClip(z, field);
  }
  const std::string& h() const { return f.hourDigits; }
  const std::string& T() const { return f.min10Digit; }
  const std::string& U() const { return f.min01Digit; }
};

}  // namespace

void SpeakJa(Zuno& z) {
  frmZUNO& f = z.frm;
  if (f.hourWav != kTest) PlayClip(z, f.hourWav);
  if (f.min10Digit != "0") PlayClip(z, f.min10Wav);
  if (f.min10Digit != "0" || f.min01Digit != "0") PlayClip(z, f.min01Wav);
}

void SpeakEn(Zuno& z) {
  Rule r(z);
  if (!r.Testing()) r.Play(r.f.hourWav);
  if (r.t == 0) {
    if (r.u != 0) r.Play(r.f.min10Wav, {"0.wav"});
  } else if (r.t == 1) {
    if (r.u != 0)
      r.Play(r.f.min10Wav, {"1", r.U(), "m.wav"});
    else
      r.Play(r.f.min10Wav, {"10.wav"});
  } else if (r.t >= 2 && r.t <= 5) {
    r.Play(r.f.min10Wav);
  }
  if (r.u == 0) {
    if (r.t == 0) r.Play(r.f.min01Wav, {"oclock.wav"});
  } else if (r.u >= 1 && r.u <= 9) {
    if (r.t != 1) r.Play(r.f.min01Wav);
  }
}

void SpeakIt(Zuno& z) {
  Rule r(z);
  if (!r.Testing()) r.Play(r.f.hourWav, {r.h(), ".wav"});
  const bool units = r.u >= 1 && r.u <= 9;
  if (r.t == 0) {
    if (!units) return;
    r.Play(r.f.min01Wav, {"00.wav"});
    r.Play(r.f.min01Wav, {"0", r.U(), ".wav"});
  } else if (r.t == 1) {
    r.Play(r.f.min10Wav, {"1", r.U(), ".wav"});
  } else if (r.t >= 2 && r.t <= 5) {
    r.Play(r.f.min10Wav, {r.T(), "0.wav"});
    if (units) r.Play(r.f.min01Wav, {"0", r.U(), ".wav"});
  }
}

void SpeakGe(Zuno& z) {
  Rule r(z);
  if (!r.Testing()) {
    r.Play(r.f.hourWav, {r.h(), ".wav"});
    r.Play(r.f.hourWav, {"oclock.wav"});
  }
  const bool units = r.u >= 1 && r.u <= 9;
  if (r.t == 0) {
    if (units) r.Play(r.f.min01Wav, {"0", r.U(), ".wav"});
  } else if (r.t == 1) {
    r.Play(r.f.min10Wav, {"1", r.U(), ".wav"});
  } else if (r.t >= 2 && r.t <= 5) {
    // Units before tens: "one and twenty".
    if (units) r.Play(r.f.min01Wav, {"0", r.U(), "m.wav"});
    r.Play(r.f.min10Wav, {r.T(), "0.wav"});
  }
}

void SpeakDa(Zuno& z) {
  Rule r(z);
  // Minutes first, hour last.
  if (r.t == 0) {
    r.Play(r.f.min01Wav, {"0", r.U(), ".wav"});
  } else if (r.t == 1) {
    r.Play(r.f.min10Wav, {"1", r.U(), ".wav"});
  } else if (r.t >= 2 && r.t <= 5) {
    r.Play(r.f.min01Wav, {"0", r.U(), "m.wav"});
    r.Play(r.f.min10Wav, {r.T(), "0.wav"});
  }
  if (r.Testing()) return;
  if (r.t != 0 || r.u != 0) r.Play(r.f.hourWav, {"oclock.wav"});
  r.Play(r.f.hourWav, {r.h(), ".wav"});
}

void SpeakTh(Zuno& z) {
  Rule r(z);
  if (!r.Testing()) {
    // Separate hour clips for the two halves of the day, by what the
    // display shows.
    const std::string& half = r.f.lblAMPM.Caption();
    if (half == "AM" || half == "PM") r.f.hourWav = r.Clip({r.h(), "h", half, ".wav"});
    r.Play(r.f.hourWav);
  }
  if (r.t >= 1 && r.t <= 5) {
    r.Play(r.f.min10Wav);
  } else if (r.t == 0) {
    if (r.u != 0) r.Play(r.f.min10Wav, {"0.wav"});
  }
  if (r.u >= 2 && r.u <= 9) {
    r.Play(r.f.min01Wav);
  } else if (r.u == 1) {
    r.Play(r.f.min01Wav, {r.t != 0 ? "1m.wav" : "01m.wav"});
  } else if (r.u == 0) {
    if (r.t != 0) r.Play(r.f.min01Wav);
  }
}

}  // namespace zuno
