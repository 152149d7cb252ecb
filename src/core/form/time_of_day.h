#pragma once
// Time-of-day texts: reading a typed one, the "hh:mm" form the alarm and
// the settings file keep, and the "hh:mm:ss" of a clock reading.

#include <string>

#include "core/platform/clock.h"

namespace zuno {

// One field of an "h:mm[:ss]" text: the digits at pos, at most maxDigits of
// them, and the ":" after them if there is one; pos moves past both. Every
// reader of such texts walks them with this and applies its own rule to
// what it found.
struct ClockField {
  int value = 0;
  int digits = 0;
  bool colon = false;
};
ClockField ReadClockField(const std::string& text, size_t& pos, int maxDigits);

// "h:m" with one or two digits each, optionally ":s"; blanks around are
// ignored. False for anything that is not a time of day.
bool ParseTimeOfDay(const std::string& text, int& hour, int& minute);

// "hh:mm" of a time of day; empty if text is not one.
std::string FormatHhMm(const std::string& text);

// True for exactly "h:mm" or "hh:mm" naming a time of day: the forms whose
// digits the speaking commands can cut out of the time text.
bool IsClockTime(const std::string& text);

// The local time of day as "hh:mm:ss".
std::string TimeOfDay(const LocalTime& t);

}  // namespace zuno
