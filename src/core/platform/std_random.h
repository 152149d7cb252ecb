#pragma once
#include <random>

#include "core/platform/random.h"

namespace zuno {

// A default-constructed engine: the same sequence of choices on every run.
class StdRandom : public Random {
 public:
  double Next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

 private:
  std::mt19937 engine_;
};

}  // namespace zuno
