#pragma once
// What a later start may ask the clock running on its folder, and what the
// clock answers: one line each way on the folder's socket (folder_lock.h).
// Every clock knows "raise"; one that does not know a request closes the
// connection unanswered, so older and newer clocks and starts meet.

#include <string_view>

namespace zuno::launch::request {

// Come to the front.
inline constexpr std::string_view kRaise = "raise";
inline constexpr std::string_view kRaised = "raised";

// Speak the time now, as the Time button does. Answered once the utterance
// has been played, or at once when the button cannot be pressed (the clock
// is speaking, a voice test runs).
inline constexpr std::string_view kSpeak = "speak";
inline constexpr std::string_view kSpoken = "spoken";
inline constexpr std::string_view kBusy = "busy";

// Stop the alarm if it rings.
inline constexpr std::string_view kStopAlarm = "stop-alarm";
inline constexpr std::string_view kStopped = "stopped";
inline constexpr std::string_view kNotRinging = "not-ringing";

}  // namespace zuno::launch::request
