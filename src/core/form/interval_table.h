#pragma once
// The announce intervals: the Time Announce Interval menu, the interval list
// and the settings file offer the same ones, in this order.

#include <array>
#include <cstdint>
#include <string_view>

namespace zuno {

// announceMinutes while the clock announces nothing.
inline constexpr std::int16_t kNoAnnouncements = -1;

struct IntervalDesign {
  std::string_view caption;  // menu caption, list entry and settings value
  std::int16_t minutes;      // between announcements
};

inline constexpr std::array<IntervalDesign, 8> kIntervals = {{
    {"Nothing", kNoAnnouncements},
    {"1hour", 60},
    {"1min", 1},
    {"2min", 2},
    {"5min", 5},
    {"10min", 10},
    {"15min", 15},
    {"30min", 30},
}};

// The first: no announcements. Any text that is no other interval's caption
// chooses it, and the settings file names it when no other is checked.
inline constexpr const IntervalDesign& kNoInterval = kIntervals[0];

}  // namespace zuno
