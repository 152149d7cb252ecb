#pragma once
// Aids for checking single clips: replay the current three clips, choose a
// file for the device, and report which clip the device holds. They are
// bound to the device's own buttons, which stay hidden, so ordinary
// speaking never raises them.

#include <string>

namespace zuno {

class Zuno;

void ConnectClipDiagnostics(Zuno& z);
void TestClips(Zuno& z);    // cmdTest
void OpenClip(Zuno& z);     // cmdOpen
void ReportClip(Zuno& z, const std::string& hourMessage);
void ReplayClips(Zuno& z);

}  // namespace zuno
