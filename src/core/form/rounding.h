#pragma once
#include <cmath>

namespace zuno {

// Every computed value becomes an integer by rounding to the nearest, halves
// to the even integer (banker's rounding), independent of the FPU mode.
inline long RoundHalfEven(double v) {
  const double f = std::floor(v);
  const double diff = v - f;
  if (diff > 0.5) return static_cast<long>(f) + 1;
  if (diff < 0.5) return static_cast<long>(f);
  const long fl = static_cast<long>(f);
  return (fl % 2 == 0) ? fl : fl + 1;
}

}  // namespace zuno
