#pragma once
#include <string>
#include <string_view>

#include "core/platform/clip_player.h"

namespace zuno {

class Zuno;

// What the clock answers later starts on its folder (launch/requests.h).
// Until it has started (its start-up boxes turn the event loop) it only
// comes to the front.
class ClockRequests {
 public:
  std::string Answer(std::string_view asked) const;
  void Started(Zuno* z) { z_ = z; }

 private:
  Zuno* z_ = nullptr;
};

// The whole program on Qt, in the QApplication the caller made: both
// windows, real clock, boxes, file dialog and timers over the given clip
// player, answering `requests` once started. Returns the exit code.
int RunClock(ClipPlayer& player, ClockRequests& requests);

}  // namespace zuno
