#pragma once
#include <string>

#include "core/platform/clock.h"

namespace zuno {

class frmZUNO;

// Turns a 24-hour "h:mm:ss" or "hh:mm:ss" into the 11-character 12-hour time
// text ("AM 08:05:03"), and sets hour12, the three hand angles and the hand
// end points of the dial. An hour outside 0-23 gives "????????".
std::string MakeTimeText(frmZUNO& frm, const std::string& input);

// The local time of day as "hh:mm:ss".
std::string TimeOfDay(const LocalTime& t);

}  // namespace zuno
