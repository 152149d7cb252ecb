#pragma once
// `zuno --speak` and `zuno --stop-alarm`: the request a start sends the clock
// running on the current folder, and what it does when none runs there.

#include <functional>
#include <ostream>

#include "launch/command_line.h"

namespace zuno::launch {

// Long: the clock answers a request to speak once it has spoken, and it may
// be in the middle of an alarm's utterance when the request comes.
inline constexpr int kRequestTimeoutMs = 30000;

// Asks the clock on the current folder for `action` (Action::Speak or
// Action::StopAlarm) and says on `err` what did not come of it. With no
// clock there, a request to speak is done by `speakHere`, which is false
// if it could not speak. Returns the exit code.
int AskTheClock(Action action, const std::function<bool()>& speakHere, std::ostream& err,
                int timeoutMs = kRequestTimeoutMs);

}  // namespace zuno::launch
