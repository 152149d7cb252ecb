#pragma once
#include <string>
#include <vector>

#include "harness.h"

namespace zuno::test {

// A started clock speaking type Ja from folder "V" (slot 9), the display tick
// off so that long runs stay fast.
struct ScheduleFixture {
  explicit ScheduleFixture(int hour, int minute, int second, int ms = 0) {
    h.clock.SetTime(hour, minute, second, ms);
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

}  // namespace zuno::test
