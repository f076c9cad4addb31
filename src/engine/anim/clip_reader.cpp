// Animation clips from documents (see anim_documents.h).
#include <array>
#include <cstdio>
#include <filesystem>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/anim_documents.h"
#include "engine/anim/clip_sampling.h"
#include "engine/anim/document_keys.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/field_codec.h"
#include "engine/transform.h"

namespace eng {
namespace {

// The %g format drops trailing zeros, so 0.5 reads "0.5 s" and 2 reads "2 s".
std::string Seconds(float rValue) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(rValue));
  return text;
}

// Names match exactly, capital first, so "position" is refused. rOut is written only on a match.
bool ReadProperty(const Json& rValue, EAnimProperty& rOut, FieldReader& rReader) {
  std::string name;
  if (!codec::ReadString(rValue, name, rReader)) return false;
  if (name == "Position") {
    rOut = EAnimProperty::Position;
  } else if (name == "Rotation") {
    rOut = EAnimProperty::Rotation;
  } else if (name == "Scale") {
    rOut = EAnimProperty::Scale;
  } else {
    return rReader.Fail("expected Position, Rotation or Scale, got " + Quoted(name));
  }
  return true;
}

bool ReadInterpolation(const Json& rValue, EKeyInterpolation& rOut, FieldReader& rReader) {
  std::string name;
  if (!codec::ReadString(rValue, name, rReader)) return false;
  if (name == "Linear") {
    rOut = EKeyInterpolation::Linear;
  } else if (name == "Step") {
    rOut = EKeyInterpolation::Step;
  } else {
    return rReader.Fail("expected Linear or Step, got " + Quoted(name));
  }
  return true;
}

// Reads one key, an array that starts with its time. Four numbers suit every property; a fifth is
// allowed only for a rotation, and the count alone tells Euler angles from a quaternion. A
// quaternion need not have unit length: [0.5, 0, 0, 0, 2] gives time 0.5 and the value (0, 0, 0,
// 1).
bool ReadKey(const Json& rValue, EAnimProperty rProperty, float& rTime, glm::vec4& rOut, FieldReader& rReader) {
  const bool rotation = rProperty == EAnimProperty::Rotation;
  const char* shape = rotation ? "[time, x, y, z] (Euler degrees) or [time, x, y, z, w] (a quaternion)" : "[time, x, y, z]";
  // This bound must come before the loop below, which writes one slot of numbers[5] for each
  // element.
  if (!rValue.is_array() || rValue.size() < 4 || rValue.size() > (rotation ? 5u : 4u)) {
    std::string got(JsonKindName(rValue));
    if (rValue.is_array()) got = "an array of " + std::to_string(rValue.size());
    return rReader.Fail(std::string("expected a key ") + shape + ", got " + got);
  }
  float numbers[5] = {};
  for (size_t i = 0; i < rValue.size(); ++i) {
    auto scope = rReader.Enter(i);
    if (!codec::ReadFloat(rValue[i], numbers[i], rReader)) return false;
  }
  rTime = numbers[0];
  if (!rotation) {
    // Positions and scales have no fourth component; a zero there stays zero when two keys are
    // blended as whole vec4s.
    rOut = glm::vec4(numbers[1], numbers[2], numbers[3], 0.0f);
  } else if (rValue.size() == 4) {
    rOut = FromQuat(EulerToQuat({numbers[1], numbers[2], numbers[3]}));
  } else {
    const glm::vec4 quat(numbers[1], numbers[2], numbers[3], numbers[4]);
    const float length = glm::length(quat);
    // The negated test also refuses a length that is NaN, which a plain "length <= 1e-6f" would
    // let through to the division.
    if (!(length > 1e-6f)) return rReader.Fail("a rotation key cannot be the zero quaternion");
    rOut = quat / length;
  }
  return true;
}

// Needs rCurve.property to be set already, since ReadKey judges each key's shape by it. On failure
// the curve keeps the keys read so far, so the caller must drop it.
bool ReadKeys(const Json& rValue, AnimationCurve& rCurve, FieldReader& rReader) {
  if (!rValue.is_array()) return rReader.Fail("expected an array of keys, got " + std::string(JsonKindName(rValue)));
  if (rValue.empty()) return rReader.Fail("a curve needs at least one key");
  if (!dockeys::WithinCap(rValue.size(), dockeys::kMaxCurveKeys, "keys", "a curve", rReader)) return false;
  rCurve.times.clear();
  rCurve.values.clear();
  rCurve.times.reserve(rValue.size());
  rCurve.values.reserve(rValue.size());
  for (size_t i = 0; i < rValue.size(); ++i) {
    auto scope = rReader.Enter(i);
    float time = 0.0f;
    glm::vec4 value(0.0f);
    if (!ReadKey(rValue[i], rCurve.property, time, value, rReader)) return false;
    // From here to the end of the loop body an error points at the time itself, element 0 of key
    // i, and no longer at the whole key.
    auto at = rReader.Enter(size_t{0});
    if (time < 0.0f) return rReader.Fail("a key time cannot be negative, got " + Seconds(time));
    // Equal times are refused too: 0, 0.5, 0.5 fails at the third key. SampleCurve searches the
    // times by halves and divides by the gap between neighbours, so it relies on this order.
    if (!rCurve.times.empty() && time <= rCurve.times.back()) {
      return rReader.Fail("key times must rise: " + Seconds(time) + " does not come after " + Seconds(rCurve.times.back()));
    }
    rCurve.times.push_back(time);
    rCurve.values.push_back(value);
  }
  return true;
}

// The property is read before the keys wherever the two stand in the document, because the keys
// cannot be judged without it. Path and interpolation may be left out, and the curve then keeps
// the values it was made with.
bool ReadCurve(const Json& rValue, AnimationCurve& rCurve, FieldReader& rReader) {
  static constexpr std::array<std::string_view, 4> kKeys = {"path", "property", "interpolation", "keys"};
  std::array<const Json*, 4> found{};
  if (!dockeys::Take(rValue, kKeys, "an animation curve", rReader, found)) return false;
  if (found[0] != nullptr) {
    auto scope = rReader.Enter("path");
    if (!codec::ReadString(*found[0], rCurve.path, rReader)) return false;
  }
  if (found[1] == nullptr) return rReader.Fail("missing field 'property' of an animation curve (Position, Rotation or Scale)");
  {
    auto scope = rReader.Enter("property");
    if (!ReadProperty(*found[1], rCurve.property, rReader)) return false;
  }
  if (found[2] != nullptr) {
    auto scope = rReader.Enter("interpolation");
    if (!ReadInterpolation(*found[2], rCurve.interpolation, rReader)) return false;
  }
  if (found[3] == nullptr) return rReader.Fail("missing field 'keys' of an animation curve");
  auto scope = rReader.Enter("keys");
  return ReadKeys(*found[3], rCurve, rReader);
}

}  // namespace

// Everything is read into a local clip that is moved out at the end, so a failure at any step
// leaves rClip as the caller had it.
bool ReadClip(const Json& rValue, AnimationClip& rClip, FieldReader& rReader) {
  static constexpr std::array<std::string_view, 4> kKeys = {"name", "length", "loop", "curves"};
  std::array<const Json*, 4> found{};
  if (!dockeys::Take(rValue, kKeys, "an animation clip", rReader, found)) return false;
  AnimationClip clip;
  clip.name = rClip.name;  // a default the caller gave (the file's or the state's name)
  if (found[0] != nullptr) {
    auto scope = rReader.Enter("name");
    if (!codec::ReadString(*found[0], clip.name, rReader)) return false;
  }
  if (found[2] != nullptr) {
    auto scope = rReader.Enter("loop");
    if (!codec::ReadBool(*found[2], clip.loop, rReader)) return false;
  }
  float lastKey = 0.0f;
  if (found[3] != nullptr) {
    auto scope = rReader.Enter("curves");
    if (!found[3]->is_array()) return rReader.Fail("expected an array of curves, got " + std::string(JsonKindName(*found[3])));
    if (!dockeys::WithinCap(found[3]->size(), dockeys::kMaxClipCurves, "curves", "a clip", rReader)) return false;
    // Sized only after the cap has been checked, so an oversized list is refused before its curves
    // are allocated.
    clip.curves.resize(found[3]->size());
    for (size_t i = 0; i < clip.curves.size(); ++i) {
      auto at = rReader.Enter(i);
      AnimationCurve& curve = clip.curves[i];
      if (!ReadCurve((*found[3])[i], curve, rReader)) return false;
      // Each curve is compared with the earlier ones only, which covers every pair once: at most
      // 1024 * 1023 / 2 = 523,776 comparisons at the cap. The error points at the later curve of
      // the pair, whose index is still entered.
      for (size_t j = 0; j < i; ++j) {
        if (clip.curves[j].path == curve.path && clip.curves[j].property == curve.property) {
          return rReader.Fail("curve " + std::to_string(j) + " already keys " + std::string(AnimPropertyName(curve.property)) + " of " +
                              Quoted(curve.path));
        }
      }
      // back() is there because ReadKeys refuses an empty list, and it is the curve's latest time
      // because the times rise.
      lastKey = std::max(lastKey, curve.times.back());
    }
  }
  // Without a length of its own the clip ends at its last key: curves ending at 0.8 and 1.2 give
  // 1.2, and no curves give 0. A written length may be longer, which holds the last values until
  // the end.
  clip.length = lastKey;
  if (found[1] != nullptr) {
    auto scope = rReader.Enter("length");
    float length = 0.0f;
    if (!codec::ReadFloat(*found[1], length, rReader)) return false;
    if (length < lastKey) {
      return rReader.Fail("the clip cannot end (" + Seconds(length) + ") before its last key (" + Seconds(lastKey) + ")");
    }
    clip.length = length;
  }
  // Runs last because it compares the final length with the curves. It is the same test that clips
  // built in code go through.
  if (std::optional<std::string> problem = CheckClip(clip)) return rReader.Fail(*problem);
  rClip = std::move(clip);
  return true;
}

std::shared_ptr<const AnimationClip> LoadClipAsset(const AssetSource& rSource, std::string& rError) {
  FieldReader reader(rSource.displayName, nullptr);
  std::optional<Json> document = assetfiles::ParseFile(rSource.file, reader);
  auto clip = std::make_shared<AnimationClip>();
  // ReadClip takes this as its default, so it must be set before the call. The path "Hero/Run"
  // gives the name "Run", which a "name" in the document replaces.
  clip->name = std::filesystem::path(rSource.path).filename().string();
  // Both ways to fail leave an error in the reader, which the lines below read without a test.
  // ParseFile's result is checked first, so an empty document is never dereferenced.
  if (!document || !ReadClip(*document, *clip, reader)) {
    // The store puts the file's name in front.
    const AssetError& error = *reader.Error();
    // The place is empty when the file as a whole failed, for example when it does not exist; the
    // colon is then left out.
    rError = error.place.empty() ? error.reason : error.place + ": " + error.reason;
    return nullptr;
  }
  return clip;
}

}  // namespace eng
