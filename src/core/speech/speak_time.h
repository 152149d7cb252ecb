#pragma once
// Speaking a time: the Time command, the alarm-time command and the steps
// they share with the voice tests.

#include <string>

namespace zuno {

class Zuno;

void ConnectSpeech(Zuno& z);

void TimeCommand(Zuno& z);       // cmdNowTime: the current time
void AlarmTimeCommand(Zuno& z);  // cmdAlarmTime: the time typed in txtAlarmTime

void ResolveRandom(Zuno& z);
void PrepareClips(Zuno& z, const std::string& timeText);
void LookUpSpeechType(Zuno& z);
void SpeakByType(Zuno& z);
void PlayClip(Zuno& z, const std::string& path);

}  // namespace zuno
