#pragma once

namespace zuno {

// Uniform in [0, 1). Never seeded: every run repeats the same sequence.
class Random {
 public:
  virtual ~Random() = default;
  virtual double Next() = 0;
};

}  // namespace zuno
