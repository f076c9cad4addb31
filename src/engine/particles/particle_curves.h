// The small value shapes a particle system is tuned with:
//   ParticleRange     a value picked once per particle at its birth: a constant (min == max) or
//                     uniform in [min, max] from the system's own random stream;
//   ParticleCurve     a multiplier over a particle's normalised age (0 at birth, 1 at death): keys of
//                     (age, value), linear between keys, held before the first and after the last;
//                     no keys reads 1 everywhere;
//   ParticleGradient  the same for RGBA colours; no keys reads white.
// Evaluation allocates nothing and walks the keys (there are only a few). Keys must be in age order
// (the document reader checks it; code that builds curves keeps them sorted).
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Random;

struct ParticleRange {
  float min = 0.0f;
  float max = 0.0f;

  static ParticleRange Constant(float rValue) { return {rValue, rValue}; }
  // A constant takes no random number, so a constant field never shifts the stream of the others.
  float Pick(Random& rRandom) const;
};

struct ParticleCurve {
  struct Key {
    float age = 0.0f;
    float value = 1.0f;
  };
  std::vector<Key> keys;

  float Evaluate(float rAge) const;
};

struct ParticleGradient {
  struct Key {
    float age = 0.0f;
    glm::vec4 colour{1.0f};
  };
  std::vector<Key> keys;

  glm::vec4 Evaluate(float rAge) const;
};

}  // namespace eng
