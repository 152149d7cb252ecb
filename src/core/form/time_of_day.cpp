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
  int value = 0, digits = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ':') {
      if (digits == 0) return false;
      out.push_back(value);
      value = digits = 0;
    } else if (s[i] >= '0' && s[i] <= '9' && digits < 2) {
      value = value * 10 + (s[i] - '0');
      ++digits;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseTimeOfDay(const std::string& text, int& hour, int& minute) {
  std::vector<int> f;
  if (!Fields(text, f) || f.size() < 2 || f.size() > 3) return false;
  if (f[0] > 23 || f[1] > 59 || (f.size() == 3 && f[2] > 59)) return false;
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
  const size_t colon = text.find(':');
  if ((colon != 1 && colon != 2) || text.size() != colon + 3) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != colon && (text[i] < '0' || text[i] > '9')) return false;
  int h = 0, m = 0;
  return ParseTimeOfDay(text, h, m);
}

std::string TimeOfDay(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

}  // namespace zuno
