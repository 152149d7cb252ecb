#include "core/faces/faces.h"
#include "core/form/zuno.h"
#include "core/languages/languages.h"
#include "core/settings/settings_file.h"
#include "core/speech/speech_types.h"

namespace zuno {
namespace {

void BirthdayGreeting(Zuno& z) {
  const LocalTime now = z.platform.clock.Now();
  if (now.month != 1 || now.day != 23) return;
  MessageBox box;
  box.text = "It is Vobbi's birthday, today.";
  box.title = "ZUNO ver 1.04";
  box.icon = BoxIcon::Information;
  box.buttons = BoxButtons::Ok;
  z.platform.boxes.Show(box);
}

}  // namespace

void Zuno::Load() {
  frm.twoPi = 6.283184f;
  BirthdayGreeting(*this);
  frm.announceMinutes = kNoAnnouncements;
  ShowDateCaption(*this);
  frm.alarmRings = 0;
  ResetLanguageMenu(*this);
  LoadSettings(*this);
  ActivateRandom(*this, std::string(kRandomCaption));
  for (auto& box : lanSet.Combo1)
    for (const SpeechType& type : kSpeechTypes) box.AddItem(std::string(type.code));
  frm.window.SetHeight(2700);
  frm.window.SetWidth(2800);
  // The alarm and quiet-hours frames lie over the whole window when open.
  for (Frame* frame : {&frm.fraAlarmSet, &frm.fraQuietSet}) {
    frame->SetLeft(0);
    frame->SetTop(0);
    frame->SetHeight(frm.window.Height());
    frame->SetWidth(frm.window.Width());
  }
  LayoutDial(*this);
  // The window first shows the time, not the design's placeholders, and a
  // voice asked to speak in the first second reads a current AM or PM.
  DisplayTick(*this);
}

}  // namespace zuno
