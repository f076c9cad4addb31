// Tweens, stepped frame by frame. Sections:
//   Easing          curves against their closed forms, ends pinned, in/out mirror symmetry
//   TweenValues     every kind of tween sampled at each frame against the easing formulas
//   TweenLoops      durations x frame lengths: completion frame, count and final value; endless
//                   back-and-forth loops at their boundaries; long frames across many loops
//   TweenKill       in place vs to the end; handles of ended tweens; slot reuse; the game's uses
//   TweenTarget     targets and owners destroyed (run under the address sanitiser)
//   TweenActions    actions and setters that start, kill and complete tweens
//   TweenTime       time scale 0 and slow motion
//   TweenErrors     bad arguments
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tween/tween_system.h"
#include "world_fixture.h"

namespace enginetest {
namespace {

using eng::EEase;
using eng::ELoop;

// The value a test tweens: a component that owns a float, a 2D and a 3D value.
class Gauge final : public eng::Component {
 public:
  void Set(float rValue) {
    value = rValue;
    ++writes;
  }
  float value = 0.0f;
  glm::vec2 anchor{0.0f};
  glm::vec3 tint{0.0f};
  int writes = 0;
};

// Ends an object's tweens from inside its own frame update, before the tween step of that frame.
class DestroyOnFrame final : public eng::Component {
 public:
  int frameToDestroy = 0;

 protected:
  void OnFrame() override {
    if (GetWorld().GetTime().frameCount == frameToDestroy) GetWorld().Destroy(Owner());
  }
};

class TweenTest : public WorldTest {
 protected:
  void Run(float rFrame, int rCount = 1) {
    for (int i = 0; i < rCount; ++i) world.RunFrame(rFrame);
  }
  eng::TweenBuilder FloatTween(float rFrom, float rTo, float rDuration, Gauge* rGauge = nullptr) {
    Gauge* target = rGauge != nullptr ? rGauge : &gauge;
    return eng::TweenFloat(*target, rFrom, rTo, rDuration, [target](float rValue) { target->Set(rValue); });
  }

  eng::SceneObject& cart = world.CreateObject("Cart");
  Gauge& gauge = cart.AddComponent<Gauge>();
};

// Suite names per section, so that `--gtest_filter='TweenKill*'` picks one area.
using TweenValue = TweenTest;
using TweenLoop = TweenTest;
using TweenKill = TweenTest;
using TweenTarget = TweenTest;
using TweenActions = TweenTest;
using TweenTime = TweenTest;
using TweenError = TweenTest;

double OutQuad(double rT) { return 1.0 - (1.0 - rT) * (1.0 - rT); }
double OutBack(double rT) {
  const double s = 1.70158;
  return 1.0 + (s + 1.0) * std::pow(rT - 1.0, 3.0) + s * std::pow(rT - 1.0, 2.0);
}
double Linear(double rT) { return rT; }

// ===================================================================================== Easing

TEST(Easing, MatchesClosedFormsOfLinearOutQuadAndOutBack) {
  const struct {
    EEase ease;
    double (*formula)(double);
  } cases[] = {{EEase::Linear, Linear}, {EEase::OutQuad, OutQuad}, {EEase::OutBack, OutBack}};
  for (const auto& c : cases) {
    for (int i = 0; i <= 200; ++i) {
      const double t = i / 200.0;
      EXPECT_NEAR(eng::Ease(c.ease, static_cast<float>(t)), c.formula(t), 2e-6) << eng::EaseName(c.ease) << " at " << t;
    }
  }
}

TEST(Easing, OutBackOvershootsByTenPercent) {
  // The overshoot constant 1.70158 is the one that makes the curve peak 10 % past its end.
  float peak = 0.0f;
  for (int i = 0; i <= 10000; ++i) peak = std::max(peak, eng::Ease(EEase::OutBack, static_cast<float>(i) / 10000.0f));
  EXPECT_NEAR(peak, 1.1f, 2e-4f);
}

TEST(Easing, KnownValuesOfBounceAndElastic) {
  // Points where the formulas land on round numbers: the bounce's second arc, the elastic sine at
  // +/- one half.
  EXPECT_NEAR(eng::Ease(EEase::OutBounce, 0.5f), 0.765625f, 1e-6f);
  EXPECT_NEAR(eng::Ease(EEase::InBounce, 0.5f), 0.234375f, 1e-6f);
  EXPECT_NEAR(eng::Ease(EEase::OutElastic, 0.5f), 1.015625f, 1e-6f);
  EXPECT_NEAR(eng::Ease(EEase::InElastic, 0.5f), -0.015625f, 1e-6f);
  EXPECT_NEAR(eng::Ease(EEase::InOutSine, 0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(eng::Ease(EEase::InExpo, 0.5f), 1.0f / 32.0f, 1e-7f);
  EXPECT_NEAR(eng::Ease(EEase::InCirc, 0.6f), 0.2f, 1e-6f);
}

TEST(Easing, EveryCurveIsPinnedAtItsEndsAndClampsOutside) {
  for (int e = 0; e < eng::kEaseCount; ++e) {
    const auto ease = static_cast<EEase>(e);
    SCOPED_TRACE(std::string(eng::EaseName(ease)));
    EXPECT_EQ(eng::Ease(ease, 0.0f), 0.0f);
    EXPECT_EQ(eng::Ease(ease, 1.0f), 1.0f);
    EXPECT_EQ(eng::Ease(ease, -0.5f), 0.0f);
    EXPECT_EQ(eng::Ease(ease, 1.5f), 1.0f);
    EXPECT_EQ(eng::Ease(ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Continuous at the ends: the formula itself comes close to the pinned values.
    EXPECT_NEAR(eng::Ease(ease, 1e-4f), 0.0f, 2e-2f);
    EXPECT_NEAR(eng::Ease(ease, 1.0f - 1e-4f), 1.0f, 2e-2f);
  }
}

// The enum lists each family as In, Out, InOut. In is Out mirrored, InOut is point-symmetric, and
// (except back and elastic, whose in-out halves use their own constants) InOut's first half is In
// squeezed into [0, 0.5].
TEST(Easing, FamiliesAreMirrorImages) {
  for (int first = static_cast<int>(EEase::InSine); first < eng::kEaseCount; first += 3) {
    const auto in = static_cast<EEase>(first);
    const auto out = static_cast<EEase>(first + 1);
    const auto inOut = static_cast<EEase>(first + 2);
    SCOPED_TRACE(std::string(eng::EaseName(in)));
    const bool halvesAreIn = in != EEase::InBack && in != EEase::InElastic;
    for (int i = 1; i < 100; ++i) {
      const float t = static_cast<float>(i) / 100.0f;
      EXPECT_NEAR(eng::Ease(in, t), 1.0f - eng::Ease(out, 1.0f - t), 2e-5f) << t;
      EXPECT_NEAR(eng::Ease(inOut, t), 1.0f - eng::Ease(inOut, 1.0f - t), 2e-5f) << t;
      if (halvesAreIn && t < 0.5f) {
        EXPECT_NEAR(eng::Ease(inOut, t), eng::Ease(in, 2.0f * t) * 0.5f, 2e-5f) << t;
      }
    }
  }
}

// ================================================================================ TweenValues

struct KindCase {
  const char* name;
  std::function<eng::TweenBuilder(eng::SceneObject&, Gauge&)> start;
  std::function<glm::vec3(eng::SceneObject&, Gauge&)> read;
  glm::vec3 from;
  glm::vec3 to;
  float tolerance;  // rotations are read back through Euler angles
};

const KindCase kKinds[] = {
    {"Move",
     [](eng::SceneObject& rObject, Gauge&) {
       rObject.GetTransform().SetPosition({1, 2, 3});
       return eng::TweenMove(rObject, {5, -2, 7}, 1.0f);
     },
     [](eng::SceneObject& rObject, Gauge&) { return rObject.GetTransform().Position(); }, {1, 2, 3}, {5, -2, 7}, 1e-5f},
    {"MoveY",
     [](eng::SceneObject& rObject, Gauge&) {
       rObject.GetTransform().SetPosition({1, 2, 3});
       return eng::TweenMoveY(rObject, 10.0f, 1.0f);
     },
     [](eng::SceneObject& rObject, Gauge&) { return rObject.GetTransform().Position(); }, {1, 2, 3}, {1, 10, 3}, 1e-5f},
    {"Scale",
     [](eng::SceneObject& rObject, Gauge&) { return eng::TweenScale(rObject, {2, 0.5f, 3}, 1.0f); },
     [](eng::SceneObject& rObject, Gauge&) { return rObject.GetTransform().LocalScale(); }, {1, 1, 1}, {2, 0.5f, 3}, 1e-5f},
    {"ScaleY",
     [](eng::SceneObject& rObject, Gauge&) {
       rObject.GetTransform().SetLocalScale({2, 1, 3});
       return eng::TweenScaleY(rObject, 0.0f, 1.0f);
     },
     [](eng::SceneObject& rObject, Gauge&) { return rObject.GetTransform().LocalScale(); }, {2, 1, 3}, {2, 0, 3}, 1e-5f},
    // About one axis, the shortest arc is linear in the angle.
    {"RotateWorld",
     [](eng::SceneObject& rObject, Gauge&) {
       rObject.GetTransform().SetEulerAngles({0, 10, 0});
       return eng::TweenRotate(rObject, glm::vec3(0, 90, 0), 1.0f);
     },
     [](eng::SceneObject& rObject, Gauge&) { return rObject.GetTransform().EulerAngles(); }, {0, 10, 0}, {0, 90, 0}, 2e-3f},
    {"SpinLocal",
     [](eng::SceneObject& rObject, Gauge&) {
       rObject.GetTransform().SetLocalEulerAngles({20, 10, 0});
       return eng::TweenSpin(rObject, {0, 80, 0}, 1.0f);
     },
     [](eng::SceneObject& rObject, Gauge&) { return rObject.GetTransform().LocalEulerAngles(); }, {20, 10, 0}, {20, 90, 0},
     2e-3f},
    {"Float",
     [](eng::SceneObject&, Gauge& rGauge) {
       rGauge.value = 0.25f;
       return eng::TweenFloat(rGauge, rGauge.value, 4.0f, 1.0f, [g = &rGauge](float rValue) { g->Set(rValue); });
     },
     [](eng::SceneObject&, Gauge& rGauge) { return glm::vec3(rGauge.value, 0, 0); }, {0.25f, 0, 0}, {4, 0, 0}, 1e-5f},
    // A value owned by a scene object rather than a component.
    {"FloatOwnedByObject",
     [](eng::SceneObject& rObject, Gauge& rGauge) {
       rGauge.value = -3.0f;
       return eng::TweenFloat(rObject, rGauge.value, 5.0f, 1.0f, [g = &rGauge](float rValue) { g->Set(rValue); });
     },
     [](eng::SceneObject&, Gauge& rGauge) { return glm::vec3(rGauge.value, 0, 0); }, {-3, 0, 0}, {5, 0, 0}, 1e-5f},
    {"Vec2",
     [](eng::SceneObject&, Gauge& rGauge) {
       rGauge.anchor = {3, 4};
       return eng::TweenVec2(
           rGauge, [g = &rGauge] { return g->anchor; }, [g = &rGauge](glm::vec2 rValue) { g->anchor = rValue; },
           {-1, 8}, 1.0f);
     },
     [](eng::SceneObject&, Gauge& rGauge) { return glm::vec3(rGauge.anchor, 0); }, {3, 4, 0}, {-1, 8, 0}, 1e-5f},
    {"Vec3",
     [](eng::SceneObject&, Gauge& rGauge) {
       rGauge.tint = {1, 0, 0.5f};
       return eng::TweenVec3(
           rGauge, [g = &rGauge] { return g->tint; }, [g = &rGauge](glm::vec3 rValue) { g->tint = rValue; },
           {0, 1, 0.25f}, 1.0f);
     },
     [](eng::SceneObject&, Gauge& rGauge) { return rGauge.tint; }, {1, 0, 0.5f}, {0, 1, 0.25f}, 1e-5f},
};

struct EaseCase {
  const char* name;
  std::function<void(eng::TweenBuilder&)> set;  // leaves the default for OutQuad
  double (*formula)(double);
};

void PrintTo(const KindCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }
void PrintTo(const EaseCase& rCase, std::ostream* rOut) { *rOut << rCase.name; }

const EaseCase kEases[] = {
    {"DefaultOutQuad", [](eng::TweenBuilder&) {}, OutQuad},
    {"Linear", [](eng::TweenBuilder& rTween) { rTween.SetEase(EEase::Linear); }, Linear},
    {"OutBack", [](eng::TweenBuilder& rTween) { rTween.SetEase(EEase::OutBack); }, OutBack},
};

class TweenValues : public TweenTest, public ::testing::WithParamInterface<std::tuple<KindCase, EaseCase>> {};

// Frames of 1/8 s over a 1 s tween: every frame shows from + (to - from) * ease(t); the eighth lands
// exactly on the end value and runs the action once.
TEST_P(TweenValues, FollowTheEasingEveryFrameAndLandOnTheEnd) {
  const auto& [kind, ease] = GetParam();
  int completions = 0;
  eng::TweenBuilder tween = kind.start(cart, gauge);
  ease.set(tween);
  tween.OnComplete([&] { ++completions; });
  const glm::vec3 start = kind.read(cart, gauge);
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(start[axis], kind.from[axis], kind.tolerance) << "untouched before the first step";
  for (int frame = 1; frame <= 8; ++frame) {
    Run(0.125f);
    const double eased = ease.formula(frame / 8.0);
    const glm::vec3 actual = kind.read(cart, gauge);
    for (int axis = 0; axis < 3; ++axis) {
      const double expected = kind.from[axis] + (kind.to[axis] - kind.from[axis]) * eased;
      EXPECT_NEAR(actual[axis], expected, kind.tolerance) << "frame " << frame << " axis " << axis;
    }
    EXPECT_EQ(tween.IsRunning(), frame < 8) << frame;
    EXPECT_EQ(completions, frame < 8 ? 0 : 1) << frame;
  }
  if (kind.tolerance < 1e-4f) {
    EXPECT_EQ(kind.read(cart, gauge), kind.to);
  }
  Run(0.125f, 4);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(log.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenValues, ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kEases)),
                         [](const auto& rInfo) {
                           return std::string(std::get<0>(rInfo.param).name) + "_" + std::get<1>(rInfo.param).name;
                         });

TEST_F(TweenValue, StartValueIsReadAtCreationNotAtTheFirstStep) {
  cart.GetTransform().SetPosition({0, 0, 0});
  eng::TweenMove(cart, {10, 0, 0}, 1.0f).SetEase(EEase::Linear);
  cart.GetTransform().SetPosition({100, 0, 0});  // moved by something else before the first step
  Run(0.25f);
  EXPECT_NEAR(cart.GetTransform().Position().x, 2.5f, 1e-5f);
}

TEST_F(TweenValue, MoveYLeavesTheOtherWorldCoordinatesToWhoeverElseMovesThem) {
  cart.GetTransform().SetPosition({1, 0, 3});
  eng::TweenMoveY(cart, 8.0f, 1.0f).SetEase(EEase::Linear);
  for (int frame = 1; frame <= 4; ++frame) {
    glm::vec3 position = cart.GetTransform().Position();
    cart.GetTransform().SetPosition({position.x + 1.0f, position.y, position.z - 1.0f});
    Run(0.25f);
    EXPECT_NEAR(cart.GetTransform().Position().x, 1.0f + static_cast<float>(frame), 1e-5f);
    EXPECT_NEAR(cart.GetTransform().Position().y, 2.0f * static_cast<float>(frame), 1e-5f);
    EXPECT_NEAR(cart.GetTransform().Position().z, 3.0f - static_cast<float>(frame), 1e-5f);
  }
}

TEST_F(TweenValue, MoveReachesAWorldPositionUnderAMovedScaledParent) {
  eng::SceneObject& shelf = world.CreateObject("Shelf");
  shelf.GetTransform().SetPosition({10, 5, 0});
  shelf.GetTransform().SetLocalScale({2, 2, 2});
  shelf.GetTransform().SetEulerAngles({0, 90, 0});
  cart.SetParent(&shelf);
  eng::TweenMove(cart, {3, 4, 5}, 0.5f);
  Run(0.25f, 2);
  const glm::vec3 position = cart.GetTransform().Position();
  EXPECT_NEAR(position.x, 3.0f, 1e-4f);
  EXPECT_NEAR(position.y, 4.0f, 1e-4f);
  EXPECT_NEAR(position.z, 5.0f, 1e-4f);
}

TEST_F(TweenValue, RotateTakesTheShortestArc) {
  // From 350 to 10 degrees about y is 20 degrees through 0, not 340 back through 180.
  cart.GetTransform().SetEulerAngles({0, 350, 0});
  eng::TweenRotate(cart, glm::vec3(0, 10, 0), 1.0f).SetEase(EEase::Linear);
  Run(0.25f);
  EXPECT_NEAR(cart.GetTransform().EulerAngles().y, 355.0f, 1e-3f);
  Run(0.25f);
  const glm::vec3 forward = cart.GetTransform().Forward();
  EXPECT_NEAR(forward.x, 0.0f, 1e-5f);
  EXPECT_NEAR(forward.z, 1.0f, 1e-5f);
  Run(0.25f, 2);
  EXPECT_NEAR(cart.GetTransform().EulerAngles().y, 10.0f, 1e-3f);
}

TEST_F(TweenValue, RotateInLocalAndWorldSpaceUnderATurnedParent) {
  eng::SceneObject& turntable = world.CreateObject("Turntable");
  turntable.GetTransform().SetEulerAngles({0, 30, 0});
  cart.SetParent(&turntable, false);
  eng::SceneObject& other = world.CreateObject("Other", &turntable);
  eng::TweenRotate(cart, glm::vec3(0, 90, 0), 0.5f, eng::ESpace::World);
  eng::TweenRotate(other, glm::vec3(0, 90, 0), 0.5f, eng::ESpace::Local);
  Run(0.25f, 2);
  EXPECT_NEAR(cart.GetTransform().EulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(cart.GetTransform().LocalEulerAngles().y, 60.0f, 1e-3f);
  EXPECT_NEAR(other.GetTransform().LocalEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(other.GetTransform().EulerAngles().y, 120.0f, 1e-3f);
}

TEST_F(TweenValue, SpinTurnsMoreThanOnce) {
  eng::TweenSpin(cart, {0, 720, 0}, 1.0f).SetEase(EEase::Linear);
  // Every 1/16 s is 45 degrees further; compare directions, as angles read back wrapped.
  for (int frame = 1; frame <= 16; ++frame) {
    Run(1.0f / 16.0f);
    const glm::vec3 expected = eng::EulerToQuat({0, 45.0f * static_cast<float>(frame), 0}) * glm::vec3(0, 0, 1);
    const glm::vec3 forward = cart.GetTransform().Forward();
    EXPECT_NEAR(forward.x, expected.x, 1e-4f) << frame;
    EXPECT_NEAR(forward.z, expected.z, 1e-4f) << frame;
  }
}

// ================================================================================= TweenLoops

struct LoopCase {
  float duration;
  float frame;
  int loops;
  ELoop mode;
};

std::string LoopCaseName(const ::testing::TestParamInfo<LoopCase>& rInfo) {
  const LoopCase& c = rInfo.param;
  auto millis = [](float rSeconds) { return std::to_string(static_cast<int>(std::lround(rSeconds * 1000.0f))); };
  return "d" + millis(c.duration) + "ms_frame" + millis(c.frame) + "ms_x" + std::to_string(c.loops) +
         (c.mode == ELoop::Yoyo ? "_yoyo" : "_restart");
}

void PrintTo(const LoopCase& rCase, std::ostream* rOut) {
  *rOut << rCase.loops << (rCase.mode == ELoop::Yoyo ? " yoyo" : " restart") << " loops of " << rCase.duration
        << " s in frames of " << rCase.frame << " s";
}

class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

// A linear float tween from 10 to 20. Each frame the value is what the total time says (leftover
// time carries across loop boundaries, a backward leg mirrors the forward one); the action runs
// once, in the first frame whose total time reaches loops x duration, after the final value is set.
TEST_P(TweenLoops, CompleteOnceInTheRightFrameWithTheFinalValue) {
  const LoopCase c = GetParam();
  world.GetTime().maxDelta = 1.0f;  // let frames longer than the usual clamp through
  int completions = 0;
  float valueAtCompletion = 0.0f;
  eng::TweenHandle tween = FloatTween(10.0f, 20.0f, c.duration)
                               .SetEase(EEase::Linear)
                               .SetLoops(c.loops, c.mode)
                               .OnComplete([&] {
                                 ++completions;
                                 valueAtCompletion = gauge.value;
                               });
  const double total = static_cast<double>(c.duration) * c.loops;
  const bool endsAtStart = c.mode == ELoop::Yoyo && c.loops % 2 == 0;
  const float finalValue = endsAtStart ? 10.0f : 20.0f;
  double now = 0.0;
  int frame = 0;
  // Within a microsecond of a boundary counts as on it, as float frame lengths do not sum exactly.
  constexpr double kTolerance = 1e-6;
  while (now + kTolerance < total || frame == 0) {
    now += static_cast<double>(c.frame);
    ++frame;
    Run(c.frame);
    if (now + kTolerance < total) {
      const double leg = std::floor((now + kTolerance) / c.duration);
      double share = std::max(0.0, now - leg * c.duration) / c.duration;
      if (c.mode == ELoop::Yoyo && static_cast<int64_t>(leg) % 2 == 1) share = 1.0 - share;
      EXPECT_NEAR(gauge.value, 10.0 + 10.0 * share, 1e-3) << "frame " << frame;
      EXPECT_TRUE(tween.IsRunning()) << "frame " << frame;
      EXPECT_EQ(completions, 0) << "frame " << frame;
    }
  }
  EXPECT_EQ(completions, 1) << "completes in frame " << frame;
  EXPECT_EQ(valueAtCompletion, finalValue);
  EXPECT_EQ(gauge.value, finalValue);
  EXPECT_FALSE(tween.IsRunning());
  const int writes = gauge.writes;
  Run(c.frame, 5);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(gauge.writes, writes);
  EXPECT_EQ(world.Tweens().RunningCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenLoops,
                         ::testing::Values(LoopCase{0.1f, 1.0f / 60.0f, 1, ELoop::Restart},
                                           LoopCase{0.1f, 0.35f, 3, ELoop::Restart},  // all in one frame
                                           LoopCase{0.1f, 0.35f, 3, ELoop::Yoyo},
                                           LoopCase{0.3f, 0.1f, 2, ELoop::Yoyo},  // 6 frames of 0.1 sum short of 0.6
                                           LoopCase{0.25f, 1.0f / 60.0f, 4, ELoop::Yoyo},
                                           LoopCase{0.4f, 0.25f, 3, ELoop::Restart},
                                           LoopCase{0.05f, 0.25f, 5, ELoop::Yoyo},
                                           LoopCase{0.05f, 0.07f, 7, ELoop::Restart},
                                           LoopCase{1.0f, 1.0f / 30.0f, 1, ELoop::Restart},
                                           LoopCase{0.3f, 1.0f / 60.0f, 5, ELoop::Yoyo},
                                           LoopCase{0.0f, 1.0f / 60.0f, 1, ELoop::Restart},
                                           LoopCase{0.0f, 1.0f / 60.0f, 4, ELoop::Yoyo}),
                         LoopCaseName);

struct EndlessCase {
  EEase ease;
  ELoop mode;
};

void PrintTo(const EndlessCase& rCase, std::ostream* rOut) {
  *rOut << eng::EaseName(rCase.ease) << (rCase.mode == ELoop::Yoyo ? " yoyo" : " restart");
}

class TweenEndless : public TweenTest, public ::testing::WithParamInterface<EndlessCase> {};

// Endless loops of 0.5 s in frames of 1/8 s, so every boundary is hit exactly: back-and-forth shows
// the end value at 0.5, 1.5, ... and the start value at 1.0, 2.0, ...; restart shows the start at
// every boundary. Nothing ever completes.
TEST_P(TweenEndless, ShowTheRightValueAtEveryBoundaryAndNeverComplete) {
  const EndlessCase c = GetParam();
  int completions = 0;
  eng::TweenHandle tween =
      FloatTween(2.0f, 6.0f, 0.5f).SetEase(c.ease).SetLoops(-1, c.mode).OnComplete([&] { ++completions; });
  for (int frame = 1; frame <= 80; ++frame) {
    Run(0.125f);
    const int leg = frame / 4;
    float share = static_cast<float>(frame % 4) / 4.0f;
    if (c.mode == ELoop::Yoyo && leg % 2 == 1) share = 1.0f - share;
    const float expected = 2.0f + 4.0f * eng::Ease(c.ease, share);
    if (frame % 4 == 0) {
      EXPECT_EQ(gauge.value, c.mode == ELoop::Yoyo && leg % 2 == 1 ? 6.0f : 2.0f) << "boundary at frame " << frame;
    } else {
      EXPECT_NEAR(gauge.value, expected, 1e-5f) << "frame " << frame;
    }
  }
  EXPECT_TRUE(tween.IsRunning());
  EXPECT_EQ(completions, 0);
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenEndless,
                         ::testing::Values(EndlessCase{EEase::Linear, ELoop::Yoyo},
                                           EndlessCase{EEase::OutQuad, ELoop::Yoyo},
                                           EndlessCase{EEase::OutBack, ELoop::Yoyo},
                                           EndlessCase{EEase::Linear, ELoop::Restart},
                                           EndlessCase{EEase::InOutSine, ELoop::Restart}));

TEST_F(TweenLoop, EndlessYoyoCarriesLongFramesAcrossManyLegs) {
  world.GetTime().maxDelta = 10.0f;
  FloatTween(0.0f, 1.0f, 0.1f).SetEase(EEase::Linear).SetLoops(-1, ELoop::Yoyo);
  const struct {
    float frame;
    float value;  // after the frame
  } steps[] = {
      {0.25f, 0.5f},   // 2.5 legs: forward, halfway
      {0.25f, 1.0f},   // 5 legs: a backward leg begins at the end value
      {0.03f, 0.7f},   // backward
      {0.87f, 0.0f},   // 14 legs: a forward leg begins at the start value
      {5.14f, 0.6f},   // 65.4 legs: backward, 0.4 of the way back
  };
  for (const auto& step : steps) {
    Run(step.frame);
    EXPECT_NEAR(gauge.value, step.value, 1e-4f) << "after " << step.frame;
  }
}

// ================================================================================== TweenKill

TEST_F(TweenKill, KillWhereItStandsKeepsTheValueAndRunsNoAction) {
  int completions = 0;
  eng::TweenHandle tween = eng::TweenMove(cart, {8, 0, 0}, 1.0f).SetEase(EEase::Linear).OnComplete([&] { ++completions; });
  Run(0.125f, 4);
  tween.Kill();
  EXPECT_FALSE(tween.IsRunning());
  EXPECT_NEAR(cart.GetTransform().Position().x, 4.0f, 1e-5f);
  Run(0.125f, 8);
  EXPECT_NEAR(cart.GetTransform().Position().x, 4.0f, 1e-5f);
  tween.Kill(true);  // an ended tween: nothing
  EXPECT_NEAR(cart.GetTransform().Position().x, 4.0f, 1e-5f);
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenKill, KillAndCompleteJumpsToTheEndAndRunsTheActionOnce) {
  int completions = 0;
  eng::TweenHandle tween = eng::TweenMove(cart, {8, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  Run(0.125f, 2);
  tween.Kill(true);
  EXPECT_EQ(cart.GetTransform().Position(), glm::vec3(8, 0, 0));  // at once, not at the next frame
  EXPECT_EQ(completions, 1);
  tween.Kill(true);
  Run(0.125f, 8);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenKill, KillAndCompleteOfLoopsEndsWhereTheLoopsEnd) {
  Gauge& twice = world.CreateObject("Twice").AddComponent<Gauge>();
  Gauge& forever = world.CreateObject("Forever").AddComponent<Gauge>();
  int completions = 0;
  eng::TweenHandle finite =
      FloatTween(0.0f, 1.0f, 0.5f, &twice).SetLoops(2, ELoop::Yoyo).OnComplete([&] { ++completions; });
  eng::TweenHandle endless =
      FloatTween(0.0f, 1.0f, 0.5f, &forever).SetLoops(-1, ELoop::Yoyo).OnComplete([&] { ++completions; });
  Run(0.125f, 2);  // both on their first, forward, leg
  finite.Kill(true);
  EXPECT_EQ(twice.value, 0.0f) << "two back-and-forth loops end at the start";
  EXPECT_EQ(completions, 1);
  Run(0.125f, 4);  // the endless one is on its backward leg now
  endless.Kill(true);
  EXPECT_EQ(forever.value, 0.0f) << "the backward leg ends at the start";
  EXPECT_EQ(completions, 1) << "an endless tween never runs its action";
  EXPECT_FALSE(endless.IsRunning());
}

TEST_F(TweenKill, AnEndedTweensHandleDoesNotReachTheTweenThatReusesItsRecord) {
  Gauge& second = world.CreateObject("Second").AddComponent<Gauge>();
  eng::TweenHandle first = FloatTween(0.0f, 1.0f, 0.25f);
  Run(0.25f);  // completes and is swept: its record is free again
  EXPECT_FALSE(first.IsRunning());
  eng::TweenHandle next = FloatTween(0.0f, 1.0f, 1.0f, &second);  // the pool's only free record
  first.Kill();
  first.Kill(true);
  EXPECT_TRUE(next.IsRunning());
  Run(0.25f);
  EXPECT_GT(second.value, 0.0f);
  EXPECT_FALSE(eng::TweenHandle().IsRunning());
  eng::TweenHandle().Kill(true);  // a none handle: nothing
}

// "Collapse the settings drawer's Y scale over 0.3 s; on a second press stop it where it is and
// open it again from that height."
TEST_F(TweenKill, KilledMidwayAndRestartedFromTheCurrentHeight) {
  eng::SceneObject& drawer = world.CreateObject("SettingContent");
  eng::TweenHandle collapse = eng::TweenScaleY(drawer, 0.0f, 0.3f);
  Frames(9);  // 0.15 s: out-quad is three quarters of the way
  collapse.Kill();
  const float height = drawer.GetTransform().LocalScale().y;
  EXPECT_NEAR(height, 0.25f, 1e-3f);
  eng::TweenHandle open = eng::TweenScaleY(drawer, 1.0f, 0.3f);
  Frame();
  const double share = OutQuad(eng::Time::kHeadlessFrame / 0.3);
  EXPECT_NEAR(drawer.GetTransform().LocalScale().y, height + (1.0f - height) * share, 1e-4f);
  Frames(17);
  EXPECT_EQ(drawer.GetTransform().LocalScale().y, 1.0f);
  EXPECT_FALSE(open.IsRunning());
  EXPECT_EQ(drawer.GetTransform().LocalScale().x, 1.0f);
}

// "Swing the power slider between its value and 1 forever at the chosen speed; a press stops it."
TEST_F(TweenKill, EndlessSliderSwingStoppedByAPress) {
  const float speed = 2.0f;
  gauge.value = 0.2f;
  eng::TweenHandle swing =
      FloatTween(gauge.value, 1.0f, 1.0f / speed).SetEase(EEase::Linear).SetLoops(-1, ELoop::Yoyo);
  Frames(45);  // 0.75 s: back on its way down, halfway
  EXPECT_NEAR(gauge.value, 0.6f, 1e-4f);
  swing.Kill();
  Frames(30);
  EXPECT_NEAR(gauge.value, 0.6f, 1e-4f);
}

TEST_F(TweenKill, KillAllOnEndsOnlyThatTargetsTweens) {
  eng::SceneObject& other = world.CreateObject("Other");
  int completions = 0;
  eng::TweenHandle move = eng::TweenMove(cart, {1, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  eng::TweenHandle scale = eng::TweenScale(cart, {2, 2, 2}, 1.0f).OnComplete([&] { ++completions; });
  eng::TweenHandle value = FloatTween(0.0f, 1.0f, 1.0f);  // owned by the gauge, not the cart
  eng::TweenHandle elsewhere = eng::TweenMove(other, {1, 0, 0}, 1.0f);
  Run(0.25f);
  world.Tweens().KillAllOn(cart, true);
  EXPECT_FALSE(move.IsRunning());
  EXPECT_FALSE(scale.IsRunning());
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(cart.GetTransform().LocalScale(), glm::vec3(2, 2, 2));
  EXPECT_TRUE(value.IsRunning());
  EXPECT_TRUE(elsewhere.IsRunning());
  world.Tweens().KillAllOn(gauge);
  EXPECT_FALSE(value.IsRunning());
  EXPECT_EQ(world.Tweens().RunningCount(), 1);
}

// ================================================================================ TweenTarget

TEST_F(TweenTarget, DestroyedTargetEndsQuietly) {
  int completions = 0;
  eng::TweenHandle move = eng::TweenMove(cart, {8, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
  eng::TweenHandle value = FloatTween(0.0f, 1.0f, 0.5f).OnComplete([&] { ++completions; });
  Frames(3);
  world.Destroy(cart);
  EXPECT_FALSE(move.IsRunning()) << "a requested destruction already counts";
  EXPECT_FALSE(value.IsRunning());
  Frame();  // the step ends both quietly; the end of the frame destroys the cart and its gauge
  Frames(60);
  move.Kill(true);
  value.Kill(true);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(world.Tweens().RunningCount(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TweenTarget, OwnerDestroyedInItsFrameUpdateGetsNoWriteThatFrame) {
  eng::SceneObject& dial = world.CreateObject("Dial");
  Gauge& needle = dial.AddComponent<Gauge>();
  dial.AddComponent<DestroyOnFrame>().frameToDestroy = 4;
  // The setter holds a raw pointer, as the contract allows: under the address sanitiser any call
  // after the destruction would be caught.
  int calls = 0;
  eng::TweenHandle tween = eng::TweenFloat(needle, 0.0f, 1.0f, 1.0f, [&calls, target = &needle](float rValue) {
    ++calls;
    target->Set(rValue);
  });
  Frames(3);
  EXPECT_EQ(calls, 3);
  Frames(10);
  EXPECT_EQ(calls, 3) << "no write in frame 4, whose update asked for the destruction";
  EXPECT_FALSE(tween.IsRunning());
  EXPECT_EQ(world.FindObject("Dial"), nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TweenTarget, DelayedDestructionKeepsTweeningUntilItHappens) {
  eng::TweenHandle tween = eng::TweenMove(cart, {1, 0, 0}, 10.0f).SetEase(EEase::Linear);
  world.Destroy(cart, 0.5f);
  Run(0.25f);
  EXPECT_TRUE(tween.IsRunning());
  EXPECT_NEAR(cart.GetTransform().Position().x, 0.025f, 1e-6f);
  Run(0.25f);  // the destruction is due at the end of this frame
  EXPECT_FALSE(tween.IsRunning());
  Run(0.25f);
  EXPECT_EQ(world.Tweens().RunningCount(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TweenTarget, ChildTargetEndsWithItsDestroyedParent) {
  eng::SceneObject& wheel = world.CreateObject("Wheel", &cart);
  eng::TweenHandle spin = eng::TweenSpin(wheel, {0, 0, 360}, 1.0f).SetLoops(-1);
  Frames(5);
  world.Destroy(cart);
  Frames(2);
  EXPECT_FALSE(spin.IsRunning());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TweenTarget, KillAndCompleteOfATweenWhoseTargetIsGoingIsQuiet) {
  int completions = 0;
  eng::TweenHandle move = eng::TweenMove(cart, {8, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  Frames(2);
  const glm::vec3 before = cart.GetTransform().Position();
  world.Destroy(cart);
  move.Kill(true);
  EXPECT_EQ(cart.GetTransform().Position(), before);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(move.IsRunning());
}

TEST(TweenHandleLifetime, HandleOutlivingItsWorldReadsAsNotRunning) {
  eng::TweenHandle tween;
  {
    eng::World world;
    eng::SceneObject& object = world.CreateObject("Crate");
    tween = eng::TweenMove(object, {1, 1, 1}, 1.0f).SetLoops(-1, ELoop::Yoyo);
    world.RunFrame(0.1f);
    EXPECT_TRUE(tween.IsRunning());
  }
  EXPECT_FALSE(tween.IsRunning());
  tween.Kill(true);
}

// =============================================================================== TweenActions

// A finishes in the first frame; its action kills itself (already ended), kills B where it stands,
// completes C (running C's action at once) and starts D, which first moves in the next frame.
TEST_F(TweenActions, ActionThatKillsAndStartsTweens) {
  Gauge& b = world.CreateObject("B").AddComponent<Gauge>();
  Gauge& c = world.CreateObject("C").AddComponent<Gauge>();
  Gauge& d = world.CreateObject("D").AddComponent<Gauge>();
  std::vector<std::string> journal;
  eng::TweenHandle tweenA;
  eng::TweenHandle tweenB;
  eng::TweenHandle tweenC;
  eng::TweenHandle tweenD;
  tweenA = FloatTween(0.0f, 1.0f, 0.1f).SetEase(EEase::Linear).OnComplete([&] {
    journal.push_back("A");
    tweenA.Kill(true);
    tweenB.Kill();
    tweenC.Kill(true);
    tweenD = FloatTween(0.0f, 1.0f, 1.0f, &d).SetEase(EEase::Linear).OnComplete([&] { journal.push_back("D"); });
    journal.push_back(tweenD.IsRunning() ? "D started" : "D missing");
  });
  tweenB = FloatTween(0.0f, 1.0f, 1.0f, &b).SetEase(EEase::Linear);
  tweenC = FloatTween(0.0f, 1.0f, 1.0f, &c).SetEase(EEase::Linear).OnComplete([&] { journal.push_back("C"); });
  d.value = -1.0f;
  Run(0.05f);
  EXPECT_NEAR(b.value, 0.05f, 1e-6f);
  Run(0.05f);
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "C", "D started"}));
  EXPECT_EQ(gauge.value, 1.0f);
  EXPECT_NEAR(b.value, 0.05f, 1e-6f) << "B was killed before its step in this frame";
  EXPECT_EQ(c.value, 1.0f);
  EXPECT_EQ(d.value, -1.0f) << "D was started during the pass";
  EXPECT_EQ(d.writes, 0);
  EXPECT_FALSE(tweenB.IsRunning());
  EXPECT_FALSE(tweenC.IsRunning());
  Run(0.05f);
  EXPECT_NEAR(d.value, 0.05f, 1e-6f);
  EXPECT_EQ(world.Tweens().RunningCount(), 1);
}

// "Move to the counter over 0.4 s, then tell the shop and hide the parcel."
TEST_F(TweenActions, MoveThenCallBackAndDeactivate) {
  eng::SceneObject& parcel = world.CreateObject("Parcel");
  int arrivals = 0;
  eng::TweenMove(parcel, {2, 0, 6}, 0.4f).OnComplete([&] {
    ++arrivals;
    EXPECT_EQ(parcel.GetTransform().Position(), glm::vec3(2, 0, 6)) << "the end value is set before the action";
    parcel.SetActive(false);
  });
  driver.RunFor(0.4f);
  EXPECT_EQ(arrivals, 1);
  EXPECT_FALSE(parcel.ActiveSelf());
  EXPECT_EQ(world.GetTime().frameCount, 24);
}

TEST_F(TweenActions, ChainedTweensStartedFromActionsRunInOrder) {
  std::vector<int64_t> finishedAt;
  std::function<void(int)> leg = [&](int rLeft) {
    eng::TweenMoveY(cart, static_cast<float>(rLeft), 0.1f).OnComplete([&, rLeft] {
      finishedAt.push_back(world.GetTime().frameCount);
      if (rLeft > 1) leg(rLeft - 1);
    });
  };
  leg(3);
  Frames(60);
  // Each leg starts in the frame the previous one finished and first moves in the next frame.
  EXPECT_EQ(finishedAt, (std::vector<int64_t>{6, 12, 18}));
  EXPECT_EQ(cart.GetTransform().Position().y, 1.0f);
}

// The setters carry a string by value, so their captures live on the heap: were a setter destroyed
// by the kill it makes, its use of the string afterwards would be caught by the address sanitiser.
TEST_F(TweenActions, SetterThatKillsOrCompletesItsOwnTween) {
  Gauge& other = world.CreateObject("Other").AddComponent<Gauge>();
  std::vector<std::string> journal;
  int completions = 0;
  eng::TweenHandle stops;
  stops = eng::TweenFloat(gauge, 0.0f, 1.0f, 1.0f, [&, tag = std::string("stopped by its own listener")](float rValue) {
    gauge.Set(rValue);
    if (rValue > 0.5f) {
      stops.Kill();  // a change listener that stops the tween driving it
      journal.push_back(tag);
    }
  });
  eng::TweenHandle finishes;
  finishes = eng::TweenFloat(other, 0.0f, 1.0f, 1.0f, [&, tag = std::string("completed by its own listener")](float rValue) {
                other.Set(rValue);
                if (rValue > 0.5f && rValue < 1.0f) {
                  finishes.Kill(true);  // runs this setter again with 1, then the action
                  journal.push_back(tag);
                }
              }).OnComplete([&] { ++completions; });
  Frames(120);
  EXPECT_FALSE(stops.IsRunning());
  EXPECT_GT(gauge.value, 0.5f);
  EXPECT_LT(gauge.value, 1.0f);
  EXPECT_EQ(other.value, 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"stopped by its own listener", "completed by its own listener"}));
}

TEST_F(TweenActions, ActionThatStartsManyTweensWhileThePoolGrows) {
  std::vector<std::unique_ptr<float>> values;
  eng::TweenHandle trigger = FloatTween(0.0f, 1.0f, 0.1f).OnComplete([&] {
    for (int i = 0; i < 2000; ++i) {
      values.push_back(std::make_unique<float>(0.0f));
      eng::TweenFloat(gauge, 0.0f, 1.0f, 0.2f, [v = values.back().get()](float rValue) { *v = rValue; });
    }
  });
  Frames(6);
  EXPECT_FALSE(trigger.IsRunning());
  EXPECT_EQ(world.Tweens().RunningCount(), 2000);
  Frames(12);
  EXPECT_EQ(world.Tweens().RunningCount(), 0);
  for (const auto& value : values) ASSERT_EQ(*value, 1.0f);
}

TEST_F(TweenActions, CapturesAreReleasedOnceTheTweenEnds) {
  auto token = std::make_shared<int>(0);
  eng::TweenHandle tween = eng::TweenMove(cart, {1, 0, 0}, 0.1f).OnComplete([token] {});
  eng::TweenHandle value = eng::TweenFloat(gauge, 0.0f, 1.0f, 10.0f, [token](float) {});
  EXPECT_EQ(token.use_count(), 3);
  value.Kill();
  Frames(7);
  EXPECT_FALSE(tween.IsRunning());
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TweenActions, AdvanceFromInsideAnActionIsRefused) {
  FloatTween(0.0f, 1.0f, 0.1f).OnComplete([&] { world.Tweens().Advance(1.0f); });
  Frames(6);
  EXPECT_TRUE(log.Contains("cannot be advanced from inside", eng::ELogLevel::Error));
}

// ================================================================================== TweenTime

TEST_F(TweenTime, TimeScaleZeroStandsTweensStill) {
  int completions = 0;
  eng::TweenHandle tween = FloatTween(0.0f, 1.0f, 1.0f).SetEase(EEase::Linear).OnComplete([&] { ++completions; });
  eng::TweenHandle instant = eng::TweenMove(cart, {5, 0, 0}, 0.0f);
  world.GetTime().timeScale = 0.0f;
  Frames(100);
  EXPECT_EQ(gauge.writes, 0);
  EXPECT_TRUE(instant.IsRunning()) << "even a zero-length tween waits for time to move";
  EXPECT_EQ(cart.GetTransform().Position().x, 0.0f);
  world.GetTime().timeScale = 1.0f;
  Frames(30);
  world.GetTime().timeScale = 0.0f;
  const float paused = gauge.value;
  EXPECT_NEAR(paused, 0.5f, 1e-5f);
  EXPECT_EQ(cart.GetTransform().Position().x, 5.0f);
  Frames(100);
  EXPECT_EQ(gauge.value, paused);
  world.GetTime().timeScale = 0.5f;
  Frames(59);
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tween.IsRunning());
}

// ================================================================================ TweenErrors

struct BadStart {
  const char* name;
  std::function<eng::TweenBuilder(eng::SceneObject&, Gauge&)> start;
  const char* message;
};

const BadStart kBadStarts[] = {
    {"NegativeDuration", [](eng::SceneObject& rCart, Gauge&) { return eng::TweenMove(rCart, {1, 0, 0}, -0.5f); },
     "TweenMove on 'Cart': duration -0.5"},
    {"NaNDuration",
     [](eng::SceneObject& rCart, Gauge&) { return eng::TweenScale(rCart, {1, 0, 0}, std::nanf("")); },
     "TweenScale on 'Cart': duration NaN s"},
    {"InfiniteDuration",
     [](eng::SceneObject& rCart, Gauge&) {
       return eng::TweenMoveY(rCart, 1.0f, std::numeric_limits<float>::infinity());
     },
     "TweenMoveY on 'Cart': duration inf"},
    {"NaNTarget",
     [](eng::SceneObject& rCart, Gauge&) { return eng::TweenMove(rCart, {std::nanf(""), 0, 0}, 1.0f); },
     "TweenMove on 'Cart': a start or end value is not a finite number"},
    {"ZeroQuaternion",
     [](eng::SceneObject& rCart, Gauge&) { return eng::TweenRotate(rCart, glm::quat(0, 0, 0, 0), 1.0f); },
     "TweenRotate on 'Cart': the target rotation is a zero quaternion"},
    {"EmptySetter",
     [](eng::SceneObject&, Gauge& rGauge) { return eng::TweenFloat(rGauge, 0.0f, 1.0f, 1.0f, nullptr); },
     "TweenFloat on 'Cart': the value setter"},
    {"EmptyGetter",
     [](eng::SceneObject&, Gauge& rGauge) {
       return eng::TweenVec2(rGauge, nullptr, [](glm::vec2) {}, {1, 1}, 1.0f);
     },
     "TweenVec2 on 'Cart': the value setter (or the getter of its start value) is empty"},
};

void PrintTo(const BadStart& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class TweenErrors : public TweenTest, public ::testing::WithParamInterface<BadStart> {};

TEST_P(TweenErrors, BadStartIsRefusedWithAnErrorNamingTheCallAndTheTarget) {
  const glm::vec3 before = cart.GetTransform().Position();
  eng::TweenBuilder tween = GetParam().start(cart, gauge);
  EXPECT_FALSE(tween.IsRunning());
  tween.SetEase(EEase::Linear).SetLoops(3).OnComplete([] { FAIL() << "a refused tween never completes"; });
  EXPECT_TRUE(log.Contains(GetParam().message, eng::ELogLevel::Error)) << (log.Lines().empty() ? "" : log.Lines()[0].message);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].context, "Cart");
  Frames(5);
  EXPECT_EQ(cart.GetTransform().Position(), before);
  EXPECT_EQ(world.Tweens().RunningCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenErrors, ::testing::ValuesIn(kBadStarts),
                         [](const auto& rInfo) { return std::string(rInfo.param.name); });

TEST_F(TweenError, BadLoopCountsAreRefusedAndTheOldCountKept) {
  int completions = 0;
  eng::TweenHandle tween = FloatTween(0.0f, 1.0f, 0.1f).SetLoops(0).SetLoops(-3).OnComplete([&] { ++completions; });
  EXPECT_TRUE(log.Contains("tween SetLoops: loop count 0 is neither >= 1 nor -1 (endless); kept 1", eng::ELogLevel::Error));
  EXPECT_TRUE(log.Contains("loop count -3", eng::ELogLevel::Error));
  eng::TweenMove(cart, {1, 0, 0}, 0.0f).SetLoops(-1);
  EXPECT_TRUE(log.Contains("an endless tween needs a duration above 0 s", eng::ELogLevel::Error));
  Frames(6);
  EXPECT_FALSE(tween.IsRunning());
  EXPECT_EQ(completions, 1) << "still one loop";
  EXPECT_EQ(cart.GetTransform().Position().x, 1.0f) << "the zero-length move still ran once";
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 3);
}

}  // namespace
}  // namespace enginetest
