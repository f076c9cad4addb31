#include "engine/random.h"

namespace eng {
namespace {

uint64_t SplitMix64(uint64_t& rState) {
  uint64_t z = (rState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t rValue, int rShift) { return (rValue << rShift) | (rValue >> (32 - rShift)); }

}  // namespace

void Random::Seed(uint64_t rSeed) {
  uint64_t state = rSeed;
  const uint64_t a = SplitMix64(state);
  const uint64_t b = SplitMix64(state);
  mState[0] = static_cast<uint32_t>(a);
  mState[1] = static_cast<uint32_t>(a >> 32);
  mState[2] = static_cast<uint32_t>(b);
  mState[3] = static_cast<uint32_t>(b >> 32);
  if ((mState[0] | mState[1] | mState[2] | mState[3]) == 0) mState[0] = 1;  // all-zero is a fixed point
}

uint32_t Random::NextU32() {
  const uint32_t result = Rotl(mState[1] * 5, 7) * 9;
  const uint32_t t = mState[1] << 9;
  mState[2] ^= mState[0];
  mState[3] ^= mState[1];
  mState[1] ^= mState[2];
  mState[0] ^= mState[3];
  mState[2] ^= t;
  mState[3] = Rotl(mState[3], 11);
  return result;
}

float Random::Value() {
  // The top 24 bits fill a float mantissa exactly, so every value is equally likely and < 1.
  return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float rMin, float rMax) {
  // Inclusive of both ends: 2^24 + 1 evenly spaced values.
  const float t = static_cast<float>(NextU32() % 16777217u) * (1.0f / 16777216.0f);
  return rMin + (rMax - rMin) * t;
}

int Random::Range(int rMin, int rMax) {
  if (rMax <= rMin) return rMin;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(rMax) - rMin);
  // Lemire's multiply-shift; the bias for spans this small is below 2^-32 per value.
  const uint64_t scaled = (static_cast<uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int>(static_cast<int64_t>(rMin) + static_cast<int64_t>(scaled));
}

}  // namespace eng
