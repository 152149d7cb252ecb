#pragma once
// Trying out a voice folder: every hour or every minute, asking before each
// (one-shot) or stepping on a timer (continuous).

namespace zuno {

class Zuno;

void ConnectVoiceTests(Zuno& z);

void HourTest(Zuno& z);    // mnuHour
void MinuteTest(Zuno& z);  // mnuMin
void StartContinuousTest(Zuno& z, int limit);  // mnuHourCont 24, mnuMinCont 60
void TestTick(Zuno& z);    // tmrTest
void HourTestStep(Zuno& z);
void MinuteTestStep(Zuno& z);

}  // namespace zuno
