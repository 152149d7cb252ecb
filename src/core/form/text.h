#pragma once
#include <string>
#include <string_view>

namespace zuno {

// Characters pos (from 1) to pos + len - 1 of s; what lies beyond the end is
// left out, so a short text gives a short or empty piece, never an error.
inline std::string Mid(const std::string& s, size_t pos, size_t len) {
  if (pos < 1 || pos > s.size()) return "";
  return s.substr(pos - 1, len);
}

// The last len characters of s; all of s when it is shorter.
inline std::string Right(std::string_view s, size_t len) {
  return std::string(s.size() <= len ? s : s.substr(s.size() - len));
}

// The numeric value of a one-digit text, or -1.
inline int DigitValue(const std::string& s) {
  return s.size() == 1 && s[0] >= '0' && s[0] <= '9' ? s[0] - '0' : -1;
}

}  // namespace zuno
