#pragma once
#include <string>
#include <vector>

#include "core/form/time_text.h"
#include "core/form/time_of_day.h"
#include "core/speech/speak_time.h"
#include "harness.h"

namespace zuno::test {

// A started clock whose slot `slot` is captioned `folder` with speech type `type`.
struct SpeechFixture {
  explicit SpeechFixture(const std::string& type = "Ja", const std::string& folder = "V", int slot = 9) {
    h.Start();
    h.frm.SlotItem(slot).SetCaption(folder);
    h.lanSet.Combo1[slot].SetText(type);
    h.frm.curFolder = folder;
  }

  // Speaks hh:mm:00 through the Time button; returns the clips without the
  // folder and ".wav".
  std::vector<std::string> SayAt(int hour, int minute, const std::string& ampm = "") {
    h.clock.SetTime(hour, minute, 0);
    h.frm.lblAMPM.SetCaption(ampm.empty() ? (hour < 12 ? "AM" : "PM") : ampm);
    h.frm.cmdNowTime.click();
    return Short(h.player.Take());
  }

  // Speaks a built minute time with the test sentinel in place of the hour.
  std::vector<std::string> SayMinuteWithSentinel(int minute) {
    char t[16];
    std::snprintf(t, sizeof t, "00:%02d:00", minute);
    PrepareClips(h.z, MakeTimeText(h.frm, t));
    h.frm.hourWav = std::string(kNoHourClip);
    LookUpSpeechType(h.z);
    SpeakByType(h.z);
    return Short(h.player.Take());
  }

  std::vector<std::string> Short(const std::vector<std::string>& clips) const {
    std::vector<std::string> v;
    const std::string prefix = h.frm.curFolder + "\\";
    for (std::string c : clips) {
      if (c.rfind(prefix, 0) == 0) c = c.substr(prefix.size());
      if (c.size() > 4 && c.substr(c.size() - 4) == ".wav") c.resize(c.size() - 4);
      v.push_back(c);
    }
    return v;
  }

  Harness h;
};

}  // namespace zuno::test
