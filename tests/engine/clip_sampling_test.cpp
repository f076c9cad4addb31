// Sampling clips: linear and step keys at, between, before and after keys; shortest-arc rotations;
// clip time of looping and clamped clips; what CheckClip refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim_fixture.h"
#include "engine/anim/clip_sampling.h"

namespace enginetest {
namespace {

using eng::EAnimProperty;
using eng::EKeyInterpolation;

// One lookup on the shared three-key curve; expected holds x, y and z, and w is not compared.
struct SampleCase {
  EKeyInterpolation interpolation;
  float time;
  glm::vec3 expected;
};

// The keys are (0,0,0) at 0 s, (1,2,0) at 1 s and (1,2,4) at 2 s. Linear at 1.5 lies halfway
// between the last two, so z = 4 * 0.5 = 2. A step curve still gives the first key at 0.999 and
// switches exactly at 1.0. Outside the keys both kinds hold the nearest end value.
TEST(ClipSampling, LinearKeysInterpolateAndStepKeysHoldUntilTheNextKey) {
  const std::vector<SampleCase> cases = {
      {EKeyInterpolation::Linear, -1.0f, {0, 0, 0}}, {EKeyInterpolation::Linear, 0.0f, {0, 0, 0}},
      {EKeyInterpolation::Linear, 0.5f, {0.5f, 1, 0}}, {EKeyInterpolation::Linear, 1.0f, {1, 2, 0}},
      {EKeyInterpolation::Linear, 1.5f, {1, 2, 2}},  {EKeyInterpolation::Linear, 3.0f, {1, 2, 4}},
      {EKeyInterpolation::Step, 0.5f, {0, 0, 0}},    {EKeyInterpolation::Step, 0.999f, {0, 0, 0}},
      {EKeyInterpolation::Step, 1.0f, {1, 2, 0}},    {EKeyInterpolation::Step, 1.5f, {1, 2, 0}},
      {EKeyInterpolation::Step, 2.0f, {1, 2, 4}},    {EKeyInterpolation::Step, 9.0f, {1, 2, 4}},
  };
  for (const SampleCase& sample : cases) {
    const eng::AnimationCurve curve = Curve("Body", EAnimProperty::Position, {0.0f, 1.0f, 2.0f},
                                            {glm::vec4(0, 0, 0, 0), glm::vec4(1, 2, 0, 0), glm::vec4(1, 2, 4, 0)}, sample.interpolation);
    const glm::vec4 value = eng::SampleCurve(curve, sample.time);
    const char* kind = sample.interpolation == EKeyInterpolation::Step ? "step" : "linear";
    EXPECT_NEAR(value.x, sample.expected.x, 1e-5f) << kind << " at " << sample.time;
    EXPECT_NEAR(value.y, sample.expected.y, 1e-5f) << kind << " at " << sample.time;
    EXPECT_NEAR(value.z, sample.expected.z, 1e-5f) << kind << " at " << sample.time;
  }
}

TEST(ClipSampling, RotationKeysTurnTheShortWayEvenWhenAKeyIsStoredNegated) {
  // 90 degrees about y, written as -q (the same turn): a naive blend would swing 270 degrees round.
  const glm::vec4 quarter = -Euler(0, 90, 0);
  // The dot product of the two keys is -cos(45°), about -0.71; that negative sign tells a sampler
  // to flip one key before blending.
  const eng::AnimationCurve curve = Curve("", EAnimProperty::Rotation, {0.0f, 1.0f}, {Euler(0, 0, 0), quarter});
  // The angle must grow evenly with time. Blending the components and normalizing would give about
  // 21.6 degrees at 0.25, well outside the tolerance.
  for (const auto& [time, degrees] : std::vector<std::pair<float, float>>{{0.25f, 22.5f}, {0.5f, 45.0f}, {0.75f, 67.5f}}) {
    const glm::quat rotation = eng::ToQuat(eng::SampleCurve(curve, time));
    // q and -q are the same turn, so the sign is settled first and the measured angle does not
    // depend on which one the sampler returns.
    const float angle = AngleAbout(rotation.w < 0.0f ? -rotation : rotation, {0, 1, 0});
    EXPECT_NEAR(angle, degrees, 1e-3f) << "at " << time;
    // A plain blend of the components would have a length of about 0.92 at the midpoint.
    EXPECT_NEAR(glm::length(rotation), 1.0f, 1e-5f);
  }
}

TEST(ClipSampling, AOneKeyCurveHoldsItsValueAtEveryTime) {
  const eng::AnimationCurve curve = Curve("", EAnimProperty::Scale, {0.4f}, {glm::vec4(2, 2, 2, 0)});
  // Exact equality holds because a lone key leaves nothing to blend, before, at or after its time.
  for (float time : {-5.0f, 0.0f, 0.4f, 100.0f}) EXPECT_EQ(eng::SampleCurve(curve, time), glm::vec4(2, 2, 2, 0));
}

TEST(ClipSampling, LoopingClipsWrapTheirTimeAndOthersStopAtTheirEnd) {
  struct Case {
    bool loop;
    float time;
    float expected;
  };
  // With a length of 2, looping takes 5.75 to 5.75 - 4 = 1.75, and 4.0 to 0 rather than 2, so an
  // exact multiple counts as the start. Without looping, 2.5 stops at 2 and -1 at 0.
  for (const Case& sample : {Case{true, 0.5f, 0.5f}, Case{true, 2.5f, 0.5f}, Case{true, 4.0f, 0.0f}, Case{true, 5.75f, 1.75f},
                             Case{false, 0.5f, 0.5f}, Case{false, 2.5f, 2.0f}, Case{false, -1.0f, 0.0f}}) {
    eng::AnimationClip clip;
    clip.length = 2.0f;
    clip.loop = sample.loop;
    EXPECT_NEAR(eng::ClipTime(clip, sample.time), sample.expected, 1e-5f) << (sample.loop ? "loop" : "once") << " at " << sample.time;
  }
}

TEST(ClipSampling, CheckClipRefusesWhatWouldReadPastItsKeys) {
  using Build = std::function<void(eng::AnimationClip&)>;
  // Each change breaks one rule of a valid clip. Equal key times are refused as well as falling
  // ones, since they leave a zero-length interval. The no-keys case clears times and values
  // together, or the count mismatch would be reported instead.
  const std::vector<std::pair<Build, std::string>> cases = {
      {[](eng::AnimationClip& rClip) { rClip.curves[0].values.pop_back(); }, "curve 0 ('Body' position) has 2 key times but 1 values"},
      {[](eng::AnimationClip& rClip) { rClip.curves[0].times = {0.5f, 0.5f}; }, "curve 0 ('Body' position): key times must rise, key 1 does not"},
      {[](eng::AnimationClip& rClip) { rClip.curves[0].times.clear(), rClip.curves[0].values.clear(); }, "curve 0 ('Body' position) has no keys"},
      {[](eng::AnimationClip& rClip) { rClip.length = 0.5f; }, "its length 0.5 s ends before the last key of curve 0 at 1 s"},
      {[](eng::AnimationClip& rClip) { rClip.curves.push_back(rClip.curves[0]); }, "curve 1 ('Body' position) keys the same value as curve 0"},
      {[](eng::AnimationClip& rClip) {
         rClip.curves[0].property = EAnimProperty::Rotation;
         // A zero quaternion has no direction and cannot be normalized into a rotation, though the
         // same four zeros are a valid position.
         rClip.curves[0].values[0] = glm::vec4(0.0f);
       },
       "curve 0 ('Body' rotation): key 0 is a zero quaternion"},
  };
  for (const auto& [build, expected] : cases) {
    eng::AnimationClip clip;
    clip.length = 1.0f;
    clip.curves = {Curve("Body", EAnimProperty::Position, {0.0f, 1.0f}, {glm::vec4(0.0f), glm::vec4(1.0f)})};
    // Proves the clip is accepted before the change, so the problem found afterwards comes from
    // build.
    ASSERT_FALSE(eng::CheckClip(clip).has_value());
    build(clip);
    const std::optional<std::string> problem = eng::CheckClip(clip);
    // Must be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(problem.has_value()) << expected;
    EXPECT_EQ(*problem, expected);
  }
}

}  // namespace
}  // namespace enginetest
