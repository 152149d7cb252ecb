#pragma once
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace zuno::test {

// A started clock speaking type Ja from folder "V" (slot 9), the display tick
// off so that long runs stay fast.
struct ScheduleFixture {
  explicit ScheduleFixture(int hour, int minute, int second, int ms = 0)
      : ScheduleFixture([&](VirtualClock& c) { c.SetTime(hour, minute, second, ms); }) {}
  // Started once `setClock` has set the clock: a date, a zone.
  explicit ScheduleFixture(const std::function<void(VirtualClock&)>& setClock) {
    setClock(h.clock);
    h.Start();
    h.frm.Timer1.SetEnabled(false);
    h.frm.SlotItem(9).SetCaption("V");
    h.lanSet.Combo1[9].SetText("Ja");
    h.frm.curFolder = "V";
  }
  // Announcements so far: each one opens its hour clip first.
  int Announcements() {
    int n = 0;
    for (const auto& p : h.player.opened)
      if (p.size() >= 5 && p.compare(p.size() - 5, 5, "h.wav") == 0) ++n;
    return n;
  }
  // The hour each announcement spoke, as its clip names it ("02" of "V\\02h.wav").
  std::vector<std::string> AnnouncedHours() {
    std::vector<std::string> v;
    for (const auto& p : h.player.opened)
      if (p.size() >= 5 && p.compare(p.size() - 5, 5, "h.wav") == 0) {
        const size_t from = p.find_last_of('\\') + 1;
        v.push_back(p.substr(from, p.size() - 5 - from));
      }
    return v;
  }
  std::vector<std::int64_t> AnnouncementTimes() {
    std::vector<std::int64_t> v;
    for (size_t i = 0; i < h.player.opened.size(); ++i) {
      const auto& p = h.player.opened[i];
      if (p.size() >= 5 && p.compare(p.size() - 5, 5, "h.wav") == 0) v.push_back(h.player.openedAtMs[i]);
    }
    return v;
  }
  Harness h;
};

// Europe/Berlin through 2026: CET (UTC+1), and CEST (UTC+2) from 29 March
// 01:00 UTC (02:00 CET becomes 03:00) to 25 October 01:00 UTC (03:00 CEST
// becomes 02:00 again).
inline void UseBerlin2026(VirtualClock& c) {
  c.SetZone(3600, {{VirtualClock::MsOf(2026, 3, 29, 1, 0, 0), 7200},
                   {VirtualClock::MsOf(2026, 10, 25, 1, 0, 0), 3600}});
}

}  // namespace zuno::test
