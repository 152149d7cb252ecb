#pragma once
// Speaking a time: the Time command, the alarm-time command and the steps
// they share with the voice tests.

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/platform/clock.h"

namespace zuno {

class Zuno;
class frmZUNO;

// Where hourWav would name the hour's clip: the minute tests speak minutes
// alone, and every rule leaves the hour out when it finds this.
inline constexpr std::string_view kNoHourClip = "TEST";

// The path of a clip in a voice folder: folder, a backslash, then the parts
// of the file name.
std::string ClipPath(const std::string& folder, std::initializer_list<std::string_view> parts);

// Cuts the hour and the two minute digits out of speakText.
void CutDigits(frmZUNO& f);
// The three clips a time is spoken from, by the cut digits, in curFolder;
// without the hour, hourWav holds kNoHourClip.
void SetTimeClips(frmZUNO& f, bool withHour);

void ConnectSpeech(Zuno& z);

void TimeCommand(Zuno& z);       // cmdNowTime: the current time
// An automatic announcement of the minute `at` (its hour and minute), as
// the Time button speaks it.
void AnnounceTime(Zuno& z, const LocalTime& at);
// A request from outside the window (a desktop shortcut): presses Time as
// the user would, if the button is there to press; false while it is hidden
// (speaking, a voice test).
bool SpeakOnRequest(Zuno& z);
void AlarmTimeCommand(Zuno& z);  // cmdAlarmTime: the time typed in txtAlarmTime

void ResolveRandom(Zuno& z);
void PrepareClips(Zuno& z, const std::string& timeText);
void LookUpSpeechType(Zuno& z);
void SpeakByType(Zuno& z);
// After an utterance: why it was not heard, if it was not, on the Time
// button's tooltip and description, until one is heard again.
void ShowSoundProblem(Zuno& z);
void PlayClip(Zuno& z, const std::string& path);

}  // namespace zuno
