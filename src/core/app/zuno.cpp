/*
 * Builds the clock by giving the form's controls the platform's player and file dialog and letting
 * each feature hook up its handlers, and shuts it down once.
 */
#include "core/form/zuno.h"

#include "core/faces/faces.h"
#include "core/app/file_menu.h"
#include "core/languages/languages.h"
#include "core/schedule/chime.h"
#include "core/schedule/schedule.h"
#include "core/settings/settings_file.h"
#include "core/schedule/quiet_hours.h"
#include "core/speech/speak_time.h"
#include "core/speech/volume.h"
#include "core/test_menu/voice_tests.h"

namespace zuno {

Zuno::Zuno(const Platform& outside) : platform(outside) {
  frm.mmctlWavFile.AttachPlayer(&platform.player);
  frm.cmndlgWavFile.AttachDialog(&platform.fileDialog);
  ConnectFileMenu(*this);
  ConnectSpeech(*this);
  ConnectFaces(*this);
  ConnectLanguages(*this);
  ConnectSchedule(*this);
  ConnectSettings(*this);
  ConnectVoiceTests(*this);
  ConnectQuietHours(*this);
  ConnectVolume(*this);
  ConnectChime(*this);
}

void Zuno::End() {
  if (ended_) return;
  // Set before the setters below, which notify observers at once: a call to End from one of them
  // returns early, and onEnd runs once.
  ended_ = true;
  for (Timer* t : frm.Timers()) t->SetEnabled(false);
  lanSet.window.SetVisible(false);
  frm.window.SetVisible(false);
  if (onEnd) onEnd();
}

}  // namespace zuno
