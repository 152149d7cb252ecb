/*
 * Splits a 24-hour text into three numbers, then uses them twice: to choose how the 12-hour text
 * is pieced together from the input's tail, and to turn the hands. The angles are stored in the
 * form first, and the hand end points are computed from them.
 */
#include "core/form/time_text.h"

#include <cmath>
#include <cstdlib>

#include "core/form/frm_zuno.h"
#include "core/form/rounding.h"
#include "core/form/text.h"
#include "core/form/time_of_day.h"

namespace zuno {
namespace {

// The leading number of s, of up to four digits: no digits reads as 0 and
// makes ok false.
int Field(const std::string& s, size_t& pos, bool& ok) {
  const ClockField f = ReadClockField(s, pos, 4);
  if (f.digits == 0) ok = false;
  return f.value;
}

void SetHand(Line& hand, int cx, int cy, double length, float angle) {
  // Angle 0 ends at (cx, cy - length); a growing angle first increases x.
  const double a = static_cast<double>(angle);
  hand.SetEnd(static_cast<int>(RoundHalfEven(cx + length * std::sin(a))),
              static_cast<int>(RoundHalfEven(cy - length * std::cos(a))));
}

}  // namespace

std::string MakeTimeText(frmZUNO& frm, const std::string& input) {
  size_t pos = 0;
  bool ok = true;
  const int hour = Field(input, pos, ok);
  const int minute = Field(input, pos, ok);
  const int second = Field(input, pos, ok);
  frm.hour12 = static_cast<std::int16_t>(hour % 12);

  std::string text;
  // A missing field also lands here: "8:05" has no seconds, so ok is false.
  if (!ok || hour > 23) {  // the hands below still move to what was read
    text = "????????";
  } else if (hour == 0) {
    // The tail lengths count on two-digit minutes and seconds: "0:05:03" keeps ":05:03" and
    // becomes "AM 12:05:03".
    text = "AM 12" + Right(input, 6);
  } else if (hour <= 9) {
    // Seven characters drop a leading zero if there is one, so "8:05:03" and "08:05:03" both give
    // "AM 08:05:03".
    text = "AM 0" + Right(input, 7);
  } else if (hour <= 11) {
    text = "AM " + Right(input, 8);
  } else if (hour == 12) {
    text = "PM " + Right(input, 8);
  } else if (hour <= 21) {
    text = "PM 0" + std::to_string(hour - 12) + Right(input, 6);
  } else {
    text = "PM " + std::to_string(hour - 12) + Right(input, 6);
  }

  const float twoPi = frm.twoPi;
  frm.secondAngle = static_cast<float>(static_cast<double>(twoPi) * second / 60);
  frm.minuteAngle = static_cast<float>(static_cast<double>(twoPi) * minute / 60);
  // The hour hand creeps with the minutes: 3:30 gives 3/12 + (30/60)/12, about 0.292 of twoPi.
  frm.hourAngle = static_cast<float>(frm.hour12 * static_cast<double>(twoPi) / 12 +
                                     static_cast<double>(frm.minuteAngle) / 12);

  SetHand(frm.Line1[0], frm.dialX, frm.dialY, 230, frm.hourAngle);
  SetHand(frm.Line1[1], frm.dialX, frm.dialY, 350, frm.minuteAngle);
  SetHand(frm.Line1[2], frm.dialX, frm.dialY, 350, frm.secondAngle);
  return text;
}

}  // namespace zuno
