#include "engine/particles/particle_curves.h"

#include "engine/random.h"

namespace eng {
namespace {

// The keys around rAge and how far rAge lies between them; one key, or an age outside the keys,
// answers that end twice.
template <class TKey>
void Bracket(const std::vector<TKey>& rKeys, float rAge, const TKey*& rA, const TKey*& rB, float& rT) {
  rA = &rKeys.front();
  rB = rA;
  rT = 0.0f;
  if (rAge <= rKeys.front().age) return;
  for (size_t i = 1; i < rKeys.size(); ++i) {
    if (rAge < rKeys[i].age) {
      rA = &rKeys[i - 1];
      rB = &rKeys[i];
      const float span = rB->age - rA->age;
      rT = span > 0.0f ? (rAge - rA->age) / span : 1.0f;
      return;
    }
  }
  rA = &rKeys.back();
  rB = rA;
}

}  // namespace

float ParticleRange::Pick(Random& rRandom) const {
  if (min == max) return min;
  return rRandom.Range(min, max);
}

float ParticleCurve::Evaluate(float rAge) const {
  if (keys.empty()) return 1.0f;
  const Key* a = nullptr;
  const Key* b = nullptr;
  float t = 0.0f;
  Bracket(keys, rAge, a, b, t);
  return a->value + (b->value - a->value) * t;
}

glm::vec4 ParticleGradient::Evaluate(float rAge) const {
  if (keys.empty()) return glm::vec4(1.0f);
  const Key* a = nullptr;
  const Key* b = nullptr;
  float t = 0.0f;
  Bracket(keys, rAge, a, b, t);
  return a->colour + (b->colour - a->colour) * t;
}

}  // namespace eng
