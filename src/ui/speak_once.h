#pragma once
// `zuno --speak` on a folder no clock runs on: the time spoken once, with no
// window and no display (a key binding may run it from anywhere).

#include "core/platform/clip_player.h"

namespace zuno {

// Starts the clock's model as a start-up does, by the zuno01.ini of the
// current folder, with nobody at the screen, and presses Time: true once it
// has been spoken, false if Time could not be pressed.
bool SpeakOnce(ClipPlayer& player);

}  // namespace zuno
