// The particle system's field table (see particles.h for the document shape). Each value is checked
// as it is read; a bad one fails the document naming the field and the reason.
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "engine/assets/component_registry.h"
#include "engine/particles/particles.h"
#include "engine/scene3d/material.h"

namespace eng {
namespace {

using Problem = std::optional<std::string>;

// What one particle system may ask for beyond its particle count (kMaxParticlesLimit):
// Births a second: the emitter walks each birth of a frame in turn, so the rate bounds its work; a
// million a second is ten times what the fullest system can hold, and keeps a frame's count far below
// where a float stops counting one by one (2^24).
constexpr float kMaxRate = 1.0e6f;
// Bursts are looked through every frame, and curve keys for every particle every frame.
constexpr size_t kMaxBursts = 1'000;
constexpr size_t kMaxCurveKeys = 256;

// %g keeps six significant digits and drops trailing zeros, so 0.1f reads "0.1" in a message and
// kMaxRate reads "1e+06". The longest text %g can give fits well inside the 32 bytes.
std::string Number(float rValue) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(rValue));
  return text;
}

// Registers a field as a pair of callbacks, one that reads it from JSON and one that copies it to
// a clone. The value is decoded into a local and stored only after rCheck passes, so a refused
// value leaves the member as it was. rCheck is called without a test for empty, so a field with
// nothing to check must not come through here. Callers spell out V because a lambda cannot deduce
// the std::function parameter.
template <class V>
void CheckedField(ComponentTypeBuilder<ParticleSystem>& rBuilder, std::string rName, V ParticleSystem::*rMember,
                  std::function<Problem(const V&)> rCheck) {
  rBuilder.Custom(
      std::move(rName),
      [rMember, rCheck](ParticleSystem& rSystem, const Json& rValue, FieldReader& rReader) {
        V value{};
        if (!FieldCodec<V>::Read(rValue, value, rReader)) return false;
        if (Problem problem = rCheck(value)) return rReader.Fail(*problem);
        rSystem.*rMember = value;
        return true;
      },
      [rMember](const ParticleSystem& rFrom, ParticleSystem& rTo, const CloneMap&) { rTo.*rMember = rFrom.*rMember; });
}

// Takes a const reference to fit CheckedField's check signature. Zero passes: a radius of 0 makes
// StartOffset return the centre without drawing random numbers.
Problem NotNegative(const float& rValue) {
  if (rValue < 0.0f) return "must be 0 or more, got " + Number(rValue);
  return std::nullopt;
}

// Reads both spellings of a range: 2 becomes {2, 2} and [1, 3] becomes {1, 3}. rOut is written
// only on success.
bool ReadRange(const Json& rValue, ParticleRange& rOut, FieldReader& rReader) {
  if (rValue.is_number()) {
    float value = 0.0f;
    if (!codec::ReadFloat(rValue, value, rReader)) return false;
    rOut = ParticleRange::Constant(value);
    return true;
  }
  if (!rValue.is_array() || rValue.size() != 2) {
    return rReader.Fail("expected a number or a range [min, max], got " +
                        (rValue.is_array() ? "an array of " + std::to_string(rValue.size()) : std::string(JsonKindName(rValue))));
  }
  ParticleRange range;
  for (size_t i = 0; i < 2; ++i) {
    // The scope ends with each pass, so the min/max comparison after the loop runs outside either
    // element's scope and concerns the range as a whole.
    auto scope = rReader.Enter(i);
    if (!codec::ReadFloat(rValue[i], i == 0 ? range.min : range.max, rReader)) return false;
  }
  // Equal ends pass, so [2, 2] means the same as a plain 2. RangeField relies on this order when
  // it checks only the min.
  if (range.min > range.max) return rReader.Fail("the range's min " + Number(range.min) + " is above its max " + Number(range.max));
  rOut = range;
  return true;
}

// A range field whose every value must pass rCheck (say "lifetimes are positive").
void RangeField(ComponentTypeBuilder<ParticleSystem>& rBuilder, std::string rName, ParticleRange ParticleSystem::*rMember,
                std::function<Problem(float)> rCheck) {
  rBuilder.Custom(
      std::move(rName),
      [rMember, rCheck](ParticleSystem& rSystem, const Json& rValue, FieldReader& rReader) {
        ParticleRange range;
        if (!ReadRange(rValue, range, rReader)) return false;
        // An empty rCheck (nullptr from the caller) accepts every range. Testing min alone is
        // enough for a lower bound, since ReadRange has ensured max is no smaller. It cannot
        // enforce an upper bound: "at most 5" would let [1, 9] through.
        if (rCheck) {
          if (Problem problem = rCheck(range.min)) return rReader.Fail(*problem);
        }
        rSystem.*rMember = range;
        return true;
      },
      [rMember](const ParticleSystem& rFrom, ParticleSystem& rTo, const CloneMap&) { rTo.*rMember = rFrom.*rMember; });
}

// [[age, value], ...] with ages in 0..1, rising. rReadValue reads the value of one key.
template <class TKey, class TValue>
bool ReadKeys(const Json& rValue, std::vector<TKey>& rOut, FieldReader& rReader, const char* rValueName,
              bool (*rReadValue)(const Json&, TValue&, FieldReader&), TValue TKey::*rField) {
  // One reader serves curves and gradients: rReadValue decodes the second element and rField says
  // which member of the key receives it. An empty array is valid and yields no keys.
  if (!rValue.is_array()) return rReader.Fail("expected an array of [age, " + std::string(rValueName) + "] keys, got " + std::string(JsonKindName(rValue)));
  // Tested before any key is decoded, so an oversized array is refused without building the
  // vector. Exactly 256 keys still pass.
  if (rValue.size() > kMaxCurveKeys) {
    return rReader.Fail(std::to_string(rValue.size()) + " keys, more than a particle curve may hold (" + std::to_string(kMaxCurveKeys) + ")");
  }
  std::vector<TKey> keys;
  for (size_t i = 0; i < rValue.size(); ++i) {
    auto scope = rReader.Enter(i);
    const Json& key = rValue[i];
    if (!key.is_array() || key.size() != 2) return rReader.Fail("expected a key [age, " + std::string(rValueName) + "]");
    TKey read;
    {
      // The braces close this scope before the value's scope opens, so the two sit side by side
      // instead of nesting. size_t{0} selects the index form of Enter; a bare 0 could also convert
      // to a null pointer.
      auto at = rReader.Enter(size_t{0});
      if (!codec::ReadFloat(key[0], read.age, rReader)) return false;
      if (read.age < 0.0f || read.age > 1.0f) return rReader.Fail("an age lies in 0..1 (birth to death), got " + Number(read.age));
      // Strictly rising, so neighbouring keys are always a positive distance apart. Ages 0, 0.5,
      // 0.5 fail at the third key; a sudden step needs two close ages such as 0.5 and 0.501.
      if (!keys.empty() && read.age <= keys.back().age) {
        return rReader.Fail("ages must rise: " + Number(read.age) + " does not come after " + Number(keys.back().age));
      }
    }
    auto at = rReader.Enter(size_t{1});
    if (!rReadValue(key[1], read.*rField, rReader)) return false;
    keys.push_back(read);
  }
  // Replaces the old keys only once every new one has passed, which lets callers hand in the live
  // member directly.
  rOut = std::move(keys);
  return true;
}

// Has the shape of a Custom read callback and is registered as such below. Unlike curve keys,
// bursts may come in any order and share a time, because EmitSpan tests each one against the span
// on its own.
bool ReadBursts(ParticleSystem& rSystem, const Json& rValue, FieldReader& rReader) {
  if (!rValue.is_array()) return rReader.Fail("expected an array of bursts {\"time\": seconds, \"count\": n}, got " + std::string(JsonKindName(rValue)));
  if (rValue.size() > kMaxBursts) {
    return rReader.Fail(std::to_string(rValue.size()) + " bursts, more than a particle system may hold (" + std::to_string(kMaxBursts) + ")");
  }
  std::vector<ParticleBurst> bursts;
  for (size_t i = 0; i < rValue.size(); ++i) {
    auto scope = rReader.Enter(i);
    const Json& entry = rValue[i];
    if (!entry.is_object()) return rReader.Fail("expected a burst {\"time\": seconds, \"count\": n}, got " + std::string(JsonKindName(entry)));
    ParticleBurst burst;
    // A missing time keeps the default 0 and fires at the start of the cycle. A missing count
    // would keep 0 and emit nothing, so it is tracked and reported.
    bool hasCount = false;
    for (const auto& [key, value] : entry.items()) {
      auto at = rReader.Enter(key);
      if (key == "time") {
        if (!codec::ReadFloat(value, burst.time, rReader)) return false;
        if (burst.time < 0.0f) return rReader.Fail("a burst's time must be 0 or more seconds, got " + Number(burst.time));
      } else if (key == "count") {
        if (!FieldCodec<int>::Read(value, burst.count, rReader)) return false;
        // No upper bound is needed: EmitSpan stops a burst when the pool is full, so a count of
        // 500 with maxParticles 100 births at most 100.
        if (burst.count < 0) return rReader.Fail("a burst's count must be 0 or more, got " + std::to_string(burst.count));
        hasCount = true;
      } else {
        // Refusing unknown keys turns a misspelt "time" into an error instead of a burst that
        // silently fires at 0.
        return rReader.Fail("unknown field " + Quoted(key) + " of a particle burst");
      }
    }
    if (!hasCount) return rReader.Fail("missing field 'count' of a particle burst");
    bursts.push_back(burst);
  }
  rSystem.bursts = std::move(bursts);
  return true;
}

}  // namespace

void RegisterParticleComponents() {
  RegisterMaterialAssets();  // the "material" field reads materials
  RegisterEnum<EParticleSpace>("EParticleSpace", {{"World", EParticleSpace::World}, {"Local", EParticleSpace::Local}});
  auto system = RegisterComponent<ParticleSystem>("ParticleSystem");
  // Written as !(x > 0) so that NaN fails too. Simulate still raises tiny durations to
  // kMinDuration, which also covers values set from code.
  CheckedField<float>(system, "duration", &ParticleSystem::duration, [](const float& rValue) -> Problem {
    if (!(rValue > 0.0f)) return "must be more than 0 seconds, got " + Number(rValue);
    return std::nullopt;
  });
  system.Field("loop", &ParticleSystem::loop);
  system.Field("playOnActivation", &ParticleSystem::playOnActivation);
  // Goes through SetMaxParticles for both reading and cloning, because the count is private and a
  // change after creation must resize the pool with it.
  system.Custom(
      "maxParticles",
      [](ParticleSystem& rSystem, const Json& rValue, FieldReader& rReader) {
        int count = 0;
        if (!FieldCodec<int>::Read(rValue, count, rReader)) return false;
        if (!rSystem.SetMaxParticles(count)) {
          return rReader.Fail("must lie in 1.." + std::to_string(ParticleSystem::kMaxParticlesLimit) + ", got " + std::to_string(count));
        }
        return true;
      },
      [](const ParticleSystem& rFrom, ParticleSystem& rTo, const CloneMap&) { rTo.SetMaxParticles(rFrom.MaxParticles()); });
  // EmitSpan loops once per birth even when the pool is full and the birth is dropped. At the
  // maximum rate a 1/60 s frame takes about 16,667 passes. A rate of 0 is valid and leaves only
  // the bursts.
  CheckedField<float>(system, "rate", &ParticleSystem::rate, [](const float& rValue) -> Problem {
    if (rValue < 0.0f) return "must be 0 or more, got " + Number(rValue);
    if (rValue > kMaxRate) return "must be at most " + Number(kMaxRate) + " births a second, got " + Number(rValue);
    return std::nullopt;
  });
  system.Custom("bursts", ReadBursts, [](const ParticleSystem& rFrom, ParticleSystem& rTo, const CloneMap&) { rTo.bursts = rFrom.bursts; });
  // Particles() divides age by lifetime, so zero has no meaning here.
  RangeField(system, "lifetime", &ParticleSystem::lifetime, [](float rMin) -> Problem {
    if (!(rMin > 0.0f)) return "a lifetime must be more than 0 seconds, got " + Number(rMin);
    return std::nullopt;
  });
  // Unchecked because sign matters: a negative speed sends particles against their start
  // direction.
  RangeField(system, "speed", &ParticleSystem::speed, nullptr);
  RangeField(system, "size", &ParticleSystem::size, [](float rMin) -> Problem {
    if (rMin < 0.0f) return "a size must be 0 or more, got " + Number(rMin);
    return std::nullopt;
  });
  RangeField(system, "rotation", &ParticleSystem::rotation, nullptr);
  RangeField(system, "spin", &ParticleSystem::spin, nullptr);
  system.Field("color", &ParticleSystem::color, kColor);
  // Uses the same 1e-6 threshold below which StartDirection falls back to +Y, so a document gets
  // an error instead of an unexpected upward stream. Length is otherwise free, as StartDirection
  // normalises: (0, 2, 0) acts like (0, 1, 0).
  CheckedField<glm::vec3>(system, "direction", &ParticleSystem::direction, [](const glm::vec3& rValue) -> Problem {
    if (!(glm::length(rValue) > 1e-6f)) return std::string("a direction cannot be the zero vector");
    return std::nullopt;
  });
  // 0 keeps every birth on the axis, 90 covers a hemisphere and 180 the whole sphere, where
  // cos(spread) reaches -1. NaN fails both comparisons and is refused.
  CheckedField<float>(system, "spread", &ParticleSystem::spread, [](const float& rValue) -> Problem {
    if (!(rValue >= 0.0f && rValue <= 180.0f)) return "must lie in 0..180 degrees, got " + Number(rValue);
    return std::nullopt;
  });
  CheckedField<float>(system, "radius", &ParticleSystem::radius, NotNegative);
  system.Field("gravity", &ParticleSystem::gravity);
  system.Custom(
      "sizeOverLifetime",
      [](ParticleSystem& rSystem, const Json& rValue, FieldReader& rReader) {
        return ReadKeys<ParticleCurve::Key, float>(rValue, rSystem.sizeOverLifetime.keys, rReader, "size factor", codec::ReadFloat,
                                                   &ParticleCurve::Key::value);
      },
      [](const ParticleSystem& rFrom, ParticleSystem& rTo, const CloneMap&) { rTo.sizeOverLifetime = rFrom.sizeOverLifetime; });
  // Multiplied with `color` when drawing. With `color` alpha 1, keys of alpha 1 at age 0 and alpha
  // 0 at age 1 give alpha 0.75 at age 0.25.
  system.Custom(
      "colorOverLifetime",
      [](ParticleSystem& rSystem, const Json& rValue, FieldReader& rReader) {
        return ReadKeys<ParticleGradient::Key, glm::vec4>(rValue, rSystem.colorOverLifetime.keys, rReader, "colour", codec::ReadColor,
                                                          &ParticleGradient::Key::colour);
      },
      [](const ParticleSystem& rFrom, ParticleSystem& rTo, const CloneMap&) { rTo.colorOverLifetime = rFrom.colorOverLifetime; });
  system.Field("space", &ParticleSystem::space);
  // Cloning copies the shared_ptr, so both systems draw with the same Material object and a change
  // to it shows in both.
  system.Custom(
      "material",
      [](ParticleSystem& rSystem, const Json& rValue, FieldReader& rReader) { return ReadMaterialField(rValue, rSystem.material, rReader); },
      [](const ParticleSystem& rFrom, ParticleSystem& rTo, const CloneMap&) { rTo.material = rFrom.material; });
  // SeedStream uses this once, at creation at the latest; changing it afterwards does not restart
  // the random stream.
  system.Field("seed", &ParticleSystem::seed);
}

}  // namespace eng
