/*
 * Reads and writes clock texts on top of one scanner, ReadClockField, which advances a position
 * through the text. Fields loops over it to split a whole text, ParseTimeOfDay adds the range
 * checks, and the formatting and strict-form checks build on that.
 */
#include "core/form/time_of_day.h"

#include <cstdio>
#include <vector>

namespace zuno {
namespace {

// Splits on ":" into fields of one or two digits; false on anything else.
bool Fields(const std::string& text, std::vector<int>& out) {
  size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  const std::string s = text.substr(b, e - b + 1);
  size_t pos = 0;
  for (;;) {
    const ClockField f = ReadClockField(s, pos, 2);
    if (f.digits == 0) return false;
    out.push_back(f.value);
    // A field without a colon must end the text: "7:305" stops before the 5 and fails, while
    // "7:30:" fails on the empty field after its last colon.
    if (!f.colon) return pos == s.size();
  }
}

}  // namespace

ClockField ReadClockField(const std::string& text, size_t& pos, int maxDigits) {
  ClockField f;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && f.digits < maxDigits) {
    f.value = f.value * 10 + (text[pos] - '0');
    ++f.digits;
    ++pos;
  }
  f.colon = pos < text.size() && text[pos] == ':';
  if (f.colon) ++pos;
  return f;
}

bool ParseTimeOfDay(const std::string& text, int& hour, int& minute) {
  std::vector<int> f;
  if (!Fields(text, f) || f.size() < 2 || f.size() > 3) return false;
  if (f[0] > 23 || f[1] > 59 || (f.size() == 3 && f[2] > 59)) return false;
  // The outputs are written only after every check has passed, so a failed parse leaves the
  // caller's values alone.
  hour = f[0];
  minute = f[1];
  return true;
}

std::string FormatHhMm(const std::string& text) {
  int h = 0, m = 0;
  if (!ParseTimeOfDay(text, h, m)) return "";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", h, m);
  return buf;
}

bool IsClockTime(const std::string& text) {
  size_t pos = 0;
  const ClockField h = ReadClockField(text, pos, 2);
  if (h.digits == 0 || !h.colon) return false;
  const ClockField m = ReadClockField(text, pos, 2);
  // Stricter than ParseTimeOfDay: "7:5", "7:05:00" and " 7:05" parse there but are refused here.
  if (m.digits != 2 || m.colon || pos != text.size()) return false;
  int hour = 0, minute = 0;
  return ParseTimeOfDay(text, hour, minute);
}

std::string TimeOfDay(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

}  // namespace zuno
