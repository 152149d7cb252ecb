/*
 * Speaks test hours or minutes through the same rules as a real time. The one-shot tests loop and
 * ask in a message box before speaking; the continuous ones advance testStep on the timer until
 * testLimit is reached or the stop button is hidden. In both, the random voice is resolved first,
 * then Prepare sets the text, digits and labels, and SpeakPrepared builds the paths and plays
 * them.
 */
#include "core/test_menu/voice_tests.h"

#include <cstdio>
#include <string>

#include "core/form/text.h"
#include "core/form/time_text.h"
#include "core/form/zuno.h"
#include "core/speech/volume.h"
#include "core/speech/speak_time.h"

namespace zuno {
namespace {

enum class Mode { Hour, Minute };

// "05:00:00" for hour 5, "00:35:00" for minute 35.
std::string TestTime(Mode mode, int n) {
  // The remainder keeps the number to two digits at most.
  char buf[16];
  std::snprintf(buf, sizeof buf, mode == Mode::Hour ? "%02d:00:00" : "00:%02d:00", n % 100);
  return buf;
}

// Minute 35 shows "hh:35", since no hour is spoken; hour 5 shows the hour and minutes of the time
// text. Ask uses this label as its question, so Prepare has to run first.
void Prepare(Zuno& z, Mode mode, int n) {
  frmZUNO& f = z.frm;
  f.speakText = MakeTimeText(f, TestTime(mode, n));
  CutDigits(f);
  if (mode == Mode::Minute) {
    f.lblAMPM.SetCaption("Test");
    f.lblTime.SetCaption("hh" + Mid(f.speakText, 6, 3));
  } else {
    f.lblAMPM.SetCaption(Mid(f.speakText, 1, 2));
    f.lblTime.SetCaption(Mid(f.speakText, 4, 5));
  }
}

void SpeakPrepared(Zuno& z, Mode mode) {
  frmZUNO& f = z.frm;
  // In minute mode hourWav becomes kNoHourClip, which makes the speech rules leave the hour out.
  SetTimeClips(f, mode == Mode::Hour);
  LookUpSpeechType(z);
  ApplyVolume(z);
  z.platform.player.BeginUtterance();
  SpeakByType(z);
  ShowSoundProblem(z);
}

int Ask(Zuno& z, const char* title) {
  MessageBox box;
  box.text = z.frm.lblTime.Caption();
  box.title = title;
  box.buttons = BoxButtons::YesNoCancel;
  box.defaultAnswer = kAnswerYes;
  return z.platform.boxes.Show(box);
}

void Step(Zuno& z, Mode mode) {
  frmZUNO& f = z.frm;
  f.testSavedFolder = f.curFolder;
  ResolveRandom(z);  // anew for every step
  Prepare(z, mode, f.testStep);
  SpeakPrepared(z, mode);
  f.curFolder = f.testSavedFolder;
}

}  // namespace

void ConnectVoiceTests(Zuno& z) {
  frmZUNO& f = z.frm;
  f.mnuHour.click = [&z] { HourTest(z); };
  f.mnuMin.click = [&z] { MinuteTest(z); };
  f.mnuHourCont.click = [&z] { StartContinuousTest(z, 24); };
  f.mnuMinCont.click = [&z] { StartContinuousTest(z, 60); };
  f.tmrTest.tick = [&z] { TestTick(z); };
  // Hiding the button is the stop signal itself: TestTick looks at its visibility on the next tick
  // and then winds the test down.
  f.cmdStopTest.click = [&z] { z.frm.cmdStopTest.SetVisible(false); };
}

// Starts at minute 1, whereas the continuous test starts at step 0. Yes speaks the minute, No goes
// on to the next one, and Cancel ends the loop.
void MinuteTest(Zuno& z) {
  frmZUNO& f = z.frm;
  f.testSavedFolder = f.curFolder;
  ResolveRandom(z);  // one language for the whole test
  f.Timer2.SetEnabled(false);
  for (int m = 1; m <= 59; ++m) {
    f.cmdNowTime.SetVisible(false);
    Prepare(z, Mode::Minute, m);
    f.testAnswer = static_cast<std::int16_t>(Ask(z, "Test"));
    if (f.testAnswer == kAnswerYes) SpeakPrepared(z, Mode::Minute);
    f.cmdNowTime.SetVisible(true);
    if (f.testAnswer == kAnswerCancel) break;
  }
  f.curFolder = f.testSavedFolder;
  f.Timer2.SetEnabled(true);
}

void HourTest(Zuno& z) {
  frmZUNO& f = z.frm;
  f.testSavedFolder = f.curFolder;
  ResolveRandom(z);
  f.Timer2.SetEnabled(false);
  for (int h = 0; h <= 23; ++h) {
    f.cmdNowTime.SetVisible(false);
    Prepare(z, Mode::Hour, h);
    f.testAnswer = static_cast<std::int16_t>(f.cmdStopTest.Left() == 0 ? kAnswerYes : Ask(z, "Time Test"));
    if (f.testAnswer == kAnswerYes) {
      // The display tick may have run while the box was open; the "Th"
      // rules read the half of the day from the label.
      f.lblAMPM.SetCaption(Mid(f.speakText, 1, 2));
      SpeakPrepared(z, Mode::Hour);
    }
    f.cmdNowTime.SetVisible(true);
    if (f.testAnswer == kAnswerCancel || !f.cmdStopTest.Visible()) break;
  }
  f.curFolder = f.testSavedFolder;
  f.Timer2.SetEnabled(true);
}

// The limit also tells TestTick which test to run: 24 means hours, 60 means minutes. What is
// switched off here stays off until TestTick ends the test.
void StartContinuousTest(Zuno& z, int limit) {
  frmZUNO& f = z.frm;
  f.testLimit = static_cast<std::int16_t>(limit);
  f.cmdStopTest.SetVisible(true);
  f.cmdStopTest.SetLeft(0);
  f.cmdStopTest.SetTop(960);
  f.testStep = 0;
  f.tmrTest.SetInterval(300);
  f.tmrTest.SetEnabled(true);
  f.Timer1.SetEnabled(false);
  f.Timer2.SetEnabled(false);
  f.cmdNowTime.SetVisible(false);
}

void TestTick(Zuno& z) {
  frmZUNO& f = z.frm;
  if (f.testStep < f.testLimit && f.cmdStopTest.Visible()) {
    if (f.testLimit == 24)
      HourTestStep(z);
    else if (f.testLimit == 60)
      MinuteTestStep(z);
    // Raised after the step, which reads it as the hour or minute to speak. With a limit of 24 it
    // speaks 0 to 23, and the tick that finds 24 takes the ending below.
    ++f.testStep;
    return;
  }
  f.cmdStopTest.SetVisible(false);
  f.tmrTest.SetEnabled(false);
  f.Timer1.SetEnabled(true);
  f.Timer2.SetEnabled(true);
  f.cmdNowTime.SetVisible(true);
}

void HourTestStep(Zuno& z) { Step(z, Mode::Hour); }
void MinuteTestStep(Zuno& z) { Step(z, Mode::Minute); }

}  // namespace zuno
