#pragma once
// Quiet hours: a span of the day, possibly across midnight, in which the
// automatic announcements stay silent. The alarm, the Time button and the
// voice tests speak as ever.

#include <optional>
#include <string>
#include <string_view>

namespace zuno {

class Zuno;

// From `from` up to, not including, `to`, in minutes of the day.
struct QuietSpan {
  int from = 0;
  int to = 0;
  bool operator==(const QuietSpan&) const = default;
};

// "hh:mm-hh:mm" (one or two digits each, blanks around ignored); nothing for
// any other text, or for a span that begins where it ends.
std::optional<QuietSpan> ParseQuietSpan(std::string_view text);
// "hh:mm-hh:mm".
std::string FormatQuietSpan(const QuietSpan& span);
bool InQuietSpan(const QuietSpan& span, int minuteOfDay);

void ConnectQuietHours(Zuno& z);
// Sets the quiet hours to `text` ("hh:mm-hh:mm"), or none for any text that
// is no span; the menu and the interval label's description follow.
void SetQuietHours(Zuno& z, const std::string& text);
// Whether the automatic announcement of this minute of the day stays silent.
bool IsQuietMinute(const Zuno& z, int minuteOfDay);
// Says on the interval label whether the clock is in its quiet hours now.
void ShowQuiet(Zuno& z, int minuteOfDay);

}  // namespace zuno
