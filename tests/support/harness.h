#pragma once
// The whole clock with no toolkit: virtual clock and timers, a fake clip
// player and scripted boxes. Tests set the date and time, start the clock and
// run it for virtual seconds or days.

#include <memory>

#include "core/form/zuno.h"
#include "fake_clip_player.h"
#include "fakes.h"
#include "scripted_boxes.h"
#include "temp_dir.h"
#include "virtual_clock.h"
#include "virtual_timers.h"

namespace zuno::test {

class Harness {
 public:
  Harness();

  // Start-up, then the timers start counting.
  void Start();
  // Start-up with this settings file in place.
  void StartWith(const std::string& settings) {
    dir.Write("zuno01.ini", settings);
    Start();
  }
  std::string SavedSettings() const { return dir.Read("zuno01.ini"); }
  void RunFor(std::int64_t ms) { timers->RunFor(ms); }

  TempDir dir;  // holds this clock's zuno01.ini
  VirtualClock clock;
  FakeClipPlayer player{clock};
  ScriptedBoxes boxes;
  FakeFileDialog fileDialog;
  ScriptedRandom random;
  Zuno z{Platform{clock, player, boxes, fileDialog, random}};
  frmZUNO& frm = z.frm;
  frmLanSet& lanSet = z.lanSet;
  std::unique_ptr<VirtualTimers> timers;
};

}  // namespace zuno::test
