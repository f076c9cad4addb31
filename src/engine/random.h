// Seedable uniform random numbers (xoshiro128**, seeded through splitmix64), identical on every
// platform and compiler for the same seed: the standard library's distributions are not.
#pragma once

#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t rSeed = 0x5eed) { Seed(rSeed); }
  void Seed(uint64_t rSeed);

  uint32_t NextU32();
  // Uniform in [0, 1).
  float Value();
  // Uniform in [rMin, rMax] for floats; [rMin, rMax) for ints (rMax <= rMin answers rMin).
  float Range(float rMin, float rMax);
  int Range(int rMin, int rMax);

 private:
  uint32_t mState[4] = {};
};

}  // namespace eng
