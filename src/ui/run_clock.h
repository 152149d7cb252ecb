#pragma once
#include "core/platform/clip_player.h"

namespace zuno {

// The whole program on Qt: both windows, real clock, boxes, file dialog and
// timers over the given clip player. Returns the exit code.
int RunClock(int argc, char** argv, ClipPlayer& player);

}  // namespace zuno
