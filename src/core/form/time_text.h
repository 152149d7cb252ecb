#pragma once
#include <string>

namespace zuno {

class frmZUNO;

// Turns a 24-hour "h:mm:ss" or "hh:mm:ss" into the 11-character 12-hour time
// text ("AM 08:05:03"), and sets hour12, the three hand angles and the hand
// end points of the dial. An hour outside 0-23 gives "????????".
std::string MakeTimeText(frmZUNO& frm, const std::string& input);

}  // namespace zuno
