/*
 * Lets a single voice clip be replayed, loaded or identified by hand. Two form buttons and three
 * events of the media device are bound to handlers; replaying goes through PlayClip, while
 * ReportClip compares the device's file name with the three paths that the last spoken time left
 * on the form.
 */
#include "core/speech/clip_diagnostics.h"

#include "core/form/zuno.h"
#include "core/form/app_title.h"
#include "core/speech/speak_time.h"

namespace zuno {

void ConnectClipDiagnostics(Zuno& z) {
  z.frm.cmdTest.click = [&z] { TestClips(z); };
  z.frm.cmdOpen.click = [&z] { OpenClip(z); };
  MediaDevice& d = z.frm.mmctlWavFile;
  d.prevClick = [&z](int&) { ReportClip(z, " Hour "); };
  d.nextClick = [&z](int&) { ReportClip(z, " hour "); };
  d.ejectClick = [&z](int&) { ReplayClips(z); };
}

void TestClips(Zuno& z) { ReplayClips(z); }

void ReplayClips(Zuno& z) {
  // Copies: playing must not see a path change under it.
  const std::string hour = z.frm.hourWav, min10 = z.frm.min10Wav, min01 = z.frm.min01Wav;
  PlayClip(z, hour);
  PlayClip(z, min10);
  PlayClip(z, min01);
}

void OpenClip(Zuno& z) {
  CommonDialog& dlg = z.frm.cmndlgWavFile;
  dlg.filter = "WAV file(*.wav)|*.wav|すべて (*.*)|*.*|";
  dlg.filterIndex = 2;
  dlg.ShowOpen();
  if (!dlg.fileName.empty()) z.frm.mmctlWavFile.SetFileName(dlg.fileName);
}

// The first matching path wins. A file that is none of the three, such as one picked in OpenClip,
// leaves the label and the device as they are and shows no box.
void ReportClip(Zuno& z, const std::string& hourMessage) {
  frmZUNO& f = z.frm;
  const std::string& name = f.mmctlWavFile.FileName();
  const char* label;
  std::string message;
  if (name == f.hourWav) {
    label = " ×時 ";
    message = hourMessage;
  } else if (name == f.min10Wav) {
    label = " ○じゅう ";
    message = " min10 ";
  } else if (name == f.min01Wav) {
    label = " □分 ";
    message = " min01 ";
  } else {
    return;
  }
  f.lblTime.SetCaption(label);
  MessageBox box;
  box.text = message;
  box.title = kAppTitle;
  z.platform.boxes.Show(box);
  f.mmctlWavFile.SetCommand("STOP");
  f.mmctlWavFile.SetCommand("CLOSE");
}

}  // namespace zuno
