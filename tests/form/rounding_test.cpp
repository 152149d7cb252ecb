#include "core/form/rounding.h"

#include <gtest/gtest.h>

namespace zuno {
namespace {

// Halves go to the even neighbour, on both sides of zero; anything off a
// half goes to the nearer integer.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbourEverythingElseToTheNearest) {
  struct Case {
    double v;
    long rounded;
  };
  const Case cases[] = {
      {0.5, 0},    {1.5, 2},    {2.5, 2},     {3.5, 4},          {1000.5, 1000},   {1001.5, 1002},
      {-0.5, 0},   {-1.5, -2},  {-2.5, -2},   {-3.5, -4},        {0.0, 0},         {7.0, 7},
      {-7.0, -7},  {2.4999, 2}, {2.5001, 3},  {-2.4999, -2},     {-2.5001, -3},    {0.49999999999999994, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.rounded) << c.v;
}

}  // namespace
}  // namespace zuno
