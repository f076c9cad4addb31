// The animator over fixed headless frames: state changes on bool parameters, cross-fade progress and
// the blended pose frame by frame (a table of scripted cases), exit times, layer weights and masks,
// looping, where in the frame it runs (after frame hooks, before tweens), paths that are missing or
// come and go, clip sources, and refused input.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "engine/tween/tween_system.h"

namespace enginetest {
namespace {

using eng::Animator;
using eng::EAnimProperty;

constexpr float kTol = 2e-3f;

// --- the state machine, step by step ---

struct Step {
  std::function<void(Animator&)> act;  // before the frames; may be empty
  int frames;
  const char* state;                   // of the base layer afterwards
  bool fading;
  float progress;                      // of the cross-fade (checked while fading)
  std::optional<float> bodyZ;          // Body's local z
  std::optional<float> armDegrees;     // ArmL's turn about z
};

struct MachineCase {
  const char* label;
  std::vector<Step> steps;
};

void PrintTo(const MachineCase& rCase, std::ostream* rOut) { *rOut << rCase.label; }

auto Set(const char* rName, bool rValue) {
  return [rName, rValue](Animator& rAnimator) { EXPECT_TRUE(rAnimator.SetBool(rName, rValue)); };
}

class AnimatorMachine : public WorldTest, public ::testing::WithParamInterface<MachineCase> {};

TEST_P(AnimatorMachine, StatesFadesAndPosesFollowTheParameters) {
  Figure figure = MakeFigure(world);
  ASSERT_TRUE(figure.animator->SetController(ClientController()));
  int step = 0;
  for (const Step& s : GetParam().steps) {
    ++step;
    if (s.act) s.act(*figure.animator);
    Frames(s.frames);
    SCOPED_TRACE("step " + std::to_string(step));
    EXPECT_EQ(figure.animator->CurrentState(0), s.state);
    EXPECT_EQ(figure.animator->IsInTransition(0), s.fading);
    if (s.fading) {
      EXPECT_NEAR(figure.animator->TransitionProgress(0), s.progress, kTol);
    }
    if (s.bodyZ) {
      EXPECT_NEAR(figure.body->GetTransform().LocalPosition().z, *s.bodyZ, kTol);
    }
    if (s.armDegrees) {
      EXPECT_NEAR(AngleAbout(figure.arm->GetTransform().LocalRotation(), {0, 0, 1}), *s.armDegrees, 0.05f);
    }
  }
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorMachine,
    ::testing::Values(
        MachineCase{"StartsInTheDefaultState", {{nullptr, 3, "Idle", false, 1.0f, 0.0f, 0.0f}}},
        // 0.25 s fade: after 6 frames 0.4 of the way from Idle (z 0) to Walk (z 0.1 into its clip).
        MachineCase{"WalkFadesIn",
                    {{Set("Walk", true), 6, "Walk", true, 0.4f, 0.4f * 0.1f, std::nullopt},
                     {nullptr, 10, "Walk", false, 1.0f, 16.0f / 60.0f, std::nullopt},
                     // Walk loops every second.
                     {nullptr, 60, "Walk", false, 1.0f, 16.0f / 60.0f, std::nullopt}}},
        // Back to Idle: Walk keeps playing while it fades out (0.6 s into it, 0.4 of the way out).
        MachineCase{"WalkFadesBackToIdle",
                    {{Set("Walk", true), 30, "Walk", false, 1.0f, 0.5f, std::nullopt},
                     {Set("Walk", false), 6, "Idle", true, 0.4f, 0.6f * 0.6f, std::nullopt},
                     {nullptr, 20, "Idle", false, 1.0f, 0.0f, std::nullopt}}},
        // An any-state transition mid-fade fades on from the pose where the fade stood (Body z 0.04,
        // which Clap does not key: it is handed back to the rest pose as Clap comes in).
        MachineCase{"ClapInterruptsTheWalkFade",
                    {{Set("Walk", true), 6, "Walk", true, 0.4f, 0.04f, 0.0f},
                     {Set("Clap", true), 3, "Clap", true, 0.5f, 0.5f * 0.04f, 0.5f * 9.0f},
                     {nullptr, 10, "Clap", false, 1.0f, 0.0f, 39.0f},
                     // Clap plays once and holds its last key.
                     {nullptr, 30, "Clap", false, 1.0f, 0.0f, 90.0f}}},
        // An any-state transition never restarts its own target while its condition holds.
        MachineCase{"AnyStateDoesNotRestartItsTarget",
                    {{Set("Clap", true), 12, "Clap", false, 1.0f, std::nullopt, 36.0f},
                     {Set("Clap", true), 12, "Clap", false, 1.0f, std::nullopt, 72.0f}}},
        // Hold set and Clap cleared in one frame: any-state transitions are checked first.
        MachineCase{"HoldTakesOverFromClapInOneFrame",
                    {{Set("Clap", true), 12, "Clap", false, 1.0f, std::nullopt, 36.0f},
                     {[](Animator& rAnimator) {
                        rAnimator.SetBool("Hold", true);
                        rAnimator.SetBool("Clap", false);
                      },
                      6, "Hold", true, 0.5f, std::nullopt, std::nullopt},
                     {nullptr, 12, "Hold", false, 1.0f, std::nullopt, 45.0f},
                     {[](Animator& rAnimator) { rAnimator.SetBool("Hold", false); }, 30, "Idle", false, 1.0f, std::nullopt, 0.0f}}}),
    [](const auto& rInfo) { return std::string(rInfo.param.label); });

// --- layers ---

struct LayerCase {
  float weight;
  float legDegrees;  // LegL about x: base Walk keys 20, the lower layer 60
  float footY;       // only the lower layer keys Foot (rest -0.5, keyed -1)
};

TEST_F(WorldTest, ALayerBlendsOverTheOnesBelowByItsWeightOnlyOnWhatItsMaskCovers) {
  for (const LayerCase& sample : {LayerCase{0.0f, 20.0f, -0.5f}, LayerCase{0.5f, 40.0f, -0.75f}, LayerCase{1.0f, 60.0f, -1.0f}}) {
    SCOPED_TRACE("weight " + std::to_string(sample.weight));
    Figure figure = MakeFigure(world, "Client" + std::to_string(static_cast<int>(sample.weight * 10)));
    ASSERT_TRUE(figure.animator->SetController(ClientController()));
    figure.animator->SetBool("Walk", true);
    ASSERT_TRUE(figure.animator->SetLayerWeight(1, sample.weight));
    Frames(20);
    EXPECT_EQ(figure.animator->CurrentState(1), "Walk");
    EXPECT_NEAR(AngleAbout(figure.leg->GetTransform().LocalRotation(), {1, 0, 0}), sample.legDegrees, 0.05f);
    // Foot lies below the mask's Body/LegL, so the mask covers it too.
    EXPECT_NEAR(figure.foot->GetTransform().LocalPosition().y, sample.footY, kTol);
    // The lower layer also keys Body, outside its mask: Body follows the base layer alone.
    EXPECT_NEAR(figure.body->GetTransform().LocalPosition().y, 0.0f, kTol);
    EXPECT_NEAR(figure.body->GetTransform().LocalPosition().z, 20.0f / 60.0f, kTol);
  }
}

TEST_F(WorldTest, LayerWeightsClampAndAValueNoStateKeysGoesBackToRest) {
  Figure figure = MakeFigure(world);
  ASSERT_TRUE(figure.animator->SetController(ClientController()));
  figure.animator->SetLayerWeight(1, 7.0f);
  EXPECT_FLOAT_EQ(figure.animator->LayerWeight(1), 1.0f);
  figure.animator->SetBool("Walk", true);
  Frames(20);
  EXPECT_NEAR(figure.foot->GetTransform().LocalPosition().y, -1.0f, kTol);
  // Lower goes back to Stand (no clip, blend 0): Foot returns to its rest at once.
  figure.animator->SetBool("Walk", false);
  Frame();
  EXPECT_EQ(figure.animator->CurrentState(1), "Stand");
  EXPECT_NEAR(figure.foot->GetTransform().LocalPosition().y, -0.5f, kTol);
}

// --- exit times ---

TEST_F(WorldTest, AnExitTimeHoldsATransitionBackUntilTheClipHasPlayedThatFar) {
  eng::AnimatorController controller;
  controller.parameters = {{"Done", false}};
  eng::AnimatorLayer layer;
  layer.states = {State("Wave", Clip("Wave", 0.5f, false, {Curve("Body", EAnimProperty::Position, {0.0f, 0.5f}, {glm::vec4(0.0f), glm::vec4(1, 0, 0, 0)})})),
                  State("Rest", nullptr), State("Spin", Clip("Spin", 1.0f, true, {Curve("Body", EAnimProperty::Scale, {0.0f}, {glm::vec4(2, 2, 2, 0)})}))};
  eng::AnimatorTransition toRest = Transition("Wave", "Rest", {}, 0.0f);
  toRest.exitTime = 1.0f;  // once Wave has played through
  eng::AnimatorTransition toSpin = Transition("Rest", "Spin", {{"Done", true}}, 0.0f);
  toSpin.exitTime = 0.5f;  // Rest has no clip: it counts 1 s as its length
  layer.transitions = {toRest, toSpin};
  controller.layers = {layer};
  Figure figure = MakeFigure(world);
  ASSERT_TRUE(figure.animator->SetController(std::move(controller)));
  Frames(29);
  EXPECT_EQ(figure.animator->CurrentState(0), "Wave");
  EXPECT_NEAR(figure.animator->NormalizedTime(0), 29.0f / 30.0f, kTol);
  Frames(3);
  EXPECT_EQ(figure.animator->CurrentState(0), "Rest");
  EXPECT_LT(figure.animator->NormalizedTime(0), 0.05f);
  // The condition holds, but Rest has not played half its (nominal 1 s) length yet.
  figure.animator->SetBool("Done", true);
  Frames(20);
  EXPECT_EQ(figure.animator->CurrentState(0), "Rest");
  Frames(20);
  EXPECT_EQ(figure.animator->CurrentState(0), "Spin");
  Frames(90);
  EXPECT_GT(figure.animator->NormalizedTime(0), 1.0f);
  EXPECT_EQ(figure.body->GetTransform().LocalScale(), glm::vec3(2.0f));
}

TEST_F(WorldTest, AnExitTimeWaitsForItsConditionToo) {
  eng::AnimatorController controller;
  controller.parameters = {{"Done", false}};
  eng::AnimatorLayer layer;
  layer.states = {State("Rest", nullptr), State("Spin", nullptr)};
  eng::AnimatorTransition toSpin = Transition("Rest", "Spin", {{"Done", true}}, 0.0f);
  toSpin.exitTime = 0.5f;
  layer.transitions = {toSpin};
  controller.layers = {layer};
  Figure figure = MakeFigure(world);
  ASSERT_TRUE(figure.animator->SetController(std::move(controller)));
  Frames(60);
  EXPECT_EQ(figure.animator->CurrentState(0), "Rest");
  figure.animator->SetBool("Done", true);
  Frame();
  EXPECT_EQ(figure.animator->CurrentState(0), "Spin");
}

// --- where in the frame ---

class SetsWalkInItsFrameHook final : public eng::Component {
 public:
  Animator* target = nullptr;

 protected:
  void OnFrame() override { target->SetBool("Walk", true); }
};

TEST_F(WorldTest, AnimatorsRunAfterFrameHooksAndBeforeTweens) {
  Figure figure = MakeFigure(world);
  ASSERT_TRUE(figure.animator->SetController(ClientController()));
  auto& hook = world.CreateObject("Hook").AddComponent<SetsWalkInItsFrameHook>();
  hook.target = figure.animator;
  Frame();
  // Set in this frame's hook, taken up by this frame's animator update.
  EXPECT_EQ(figure.animator->CurrentState(0), "Walk");
  EXPECT_TRUE(figure.animator->IsInTransition(0));
  Frames(30);
  // A tween on the animated Body runs after the animator and has the last word while it runs.
  eng::TweenMove(*figure.body, {3.0f, 0.0f, 0.0f}, 1.0f).SetEase(eng::EEase::Linear);
  Frame();
  // The animation put Body at z 32/60 this frame; the tween then wrote its own first step from
  // (0, 0, 31/60), where the animation had left Body when the tween started.
  const glm::vec3 body = figure.body->GetTransform().LocalPosition();
  EXPECT_NEAR(body.x, 3.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(body.z, (31.0f / 60.0f) * (59.0f / 60.0f), 1e-4f);
}

TEST_F(WorldTest, AnInactiveAnimatorStandsStillAndCarriesOnWhenActiveAgain) {
  Figure figure = MakeFigure(world);
  ASSERT_TRUE(figure.animator->SetController(ClientController()));
  figure.animator->SetBool("Walk", true);
  Frames(30);
  figure.root->SetActive(false);
  Frames(30);
  figure.root->SetActive(true);
  Frames(6);
  EXPECT_NEAR(figure.body->GetTransform().LocalPosition().z, 36.0f / 60.0f, kTol);
  EXPECT_EQ(eng::AnimatorUpdater::Of(world)->Animators().size(), 1u);
  world.Destroy(*figure.root);
  Frame();
  EXPECT_TRUE(eng::AnimatorUpdater::Of(world)->Animators().empty());
}

// --- driven paths ---

TEST_F(WorldTest, AMissingPathIsReportedOnceAndAnimatedWhenItAppears) {
  Figure figure = MakeFigure(world);
  eng::AnimatorController controller;
  eng::AnimatorLayer layer;
  layer.states = {State("Wag", Clip("Wag", 1.0f, true, {Curve("Body/Tail", EAnimProperty::Position, {0.0f}, {glm::vec4(0, 1, 0, 0)}),
                                                         Curve("Body", EAnimProperty::Position, {0.0f}, {glm::vec4(0, 0, 2, 0)})}))};
  controller.layers = {layer};
  ASSERT_TRUE(figure.animator->SetController(std::move(controller)));
  Frames(10);
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("animator on 'Client': no object at path 'Body/Tail' to animate", eng::ELogLevel::Error));
  EXPECT_EQ(log.Lines().back().context, "Client");
  EXPECT_NEAR(figure.body->GetTransform().LocalPosition().z, 2.0f, kTol);  // the rest still plays

  eng::SceneObject& tail = world.CreateObject("Tail", figure.body);
  Frame();
  EXPECT_NEAR(tail.GetTransform().LocalPosition().y, 1.0f, kTol);
  // Gone again: looked up again, reported again once.
  world.Destroy(tail);
  Frames(10);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 2);
  eng::SceneObject& newTail = world.CreateObject("Tail", figure.body);
  Frame();
  EXPECT_NEAR(newTail.GetTransform().LocalPosition().y, 1.0f, kTol);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 2);
}

TEST_F(WorldTest, ClipsFromAClipSourcePlayByNameAndRebindingKeepsTheRestPose) {
  Figure figure = MakeFigure(world);
  figure.arm->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 10.0f});
  eng::AnimatorController controller;
  controller.parameters = {{"Clap", false}};
  eng::AnimatorLayer layer;
  layer.name = "Base";
  eng::AnimatorState idle = State("Idle", nullptr);
  eng::AnimatorState clap = State("Clap", nullptr);
  clap.sourceClip = "Clap";
  layer.states = {idle, clap};
  layer.transitions = {Transition("Idle", "Clap", {{"Clap", true}}, 0.0f), Transition("Clap", "Idle", {{"Clap", false}}, 0.0f)};
  controller.layers = {layer};
  ASSERT_TRUE(figure.animator->SetController(std::move(controller)));
  figure.animator->SetBool("Clap", true);
  Frames(5);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("state 'Clap' of layer 'Base' plays clip 'Clap' of the clip source, but no clip source is set", eng::ELogLevel::Error));

  // A model's clips (as a glTF file gives them) arrive later.
  auto model = std::make_shared<std::vector<eng::AnimationClip>>();
  model->push_back(*Clip("Bow", 1.0f, false, {}));
  model->push_back(*Clip("Clap", 1.0f, true, {Curve("Body/ArmL", EAnimProperty::Rotation, {0.0f}, {Euler(0, 0, 70)})}));
  figure.animator->SetClipSource(model);
  Frame();
  EXPECT_NEAR(AngleAbout(figure.arm->GetTransform().LocalRotation(), {0, 0, 1}), 70.0f, 0.05f);
  // New clips bound while the arm is posed: its rest is still the 10 degrees it started with.
  figure.animator->SetClipSource(std::make_shared<std::vector<eng::AnimationClip>>(*model));
  figure.animator->SetBool("Clap", false);
  Frame();
  EXPECT_NEAR(AngleAbout(figure.arm->GetTransform().LocalRotation(), {0, 0, 1}), 10.0f, 0.05f);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 1);
}

// --- refused input ---

TEST_F(WorldTest, UnknownParametersAndLayersAreRefusedWithOneErrorLine) {
  Figure figure = MakeFigure(world);
  ASSERT_TRUE(figure.animator->SetController(ClientController()));
  EXPECT_FALSE(figure.animator->SetBool("Run", true));
  EXPECT_TRUE(log.Contains("animator on 'Client': no bool parameter 'Run' to set", eng::ELogLevel::Error));
  EXPECT_FALSE(figure.animator->GetBool("Jump"));
  EXPECT_TRUE(log.Contains("animator on 'Client': no bool parameter 'Jump' to read", eng::ELogLevel::Error));
  EXPECT_FALSE(figure.animator->SetLayerWeight(2, 1.0f));
  EXPECT_TRUE(log.Contains("animator on 'Client': set layer weight: no layer 2 (it has 2)", eng::ELogLevel::Error));
  EXPECT_EQ(figure.animator->CurrentState(5), "");
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 3);
  EXPECT_TRUE(figure.animator->SetBool("Walk", true));
  EXPECT_TRUE(figure.animator->GetBool("Walk"));
  Animator& bare = world.CreateObject("Bare").AddComponent<Animator>();
  EXPECT_FALSE(bare.SetBool("Walk", true));
  EXPECT_TRUE(log.Contains("animator on 'Bare': it has no controller, so no bool parameter 'Walk' to set", eng::ELogLevel::Error));
  Frame();  // an animator without a controller does nothing, quietly
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 4);
}

TEST_F(WorldTest, AControllerThatDoesNotLinkIsRefusedNamingThePlace) {
  using Break = std::function<void(eng::AnimatorController&)>;
  const std::vector<std::pair<Break, std::string>> cases = {
      {[](eng::AnimatorController& rC) { rC.layers[0].transitions[0].to = "Run"; }, "controller /layers/0/transitions/0/to: no state 'Run' in this layer"},
      {[](eng::AnimatorController& rC) { rC.layers[0].transitions[1].conditions[0].parameter = "Run"; },
       "controller /layers/0/transitions/1/when/Run: no bool parameter 'Run'"},
      {[](eng::AnimatorController& rC) { rC.layers[0].transitions[0].to = "Idle"; }, "controller /layers/0/transitions/0/to: a transition cannot lead from a state to itself"},
      {[](eng::AnimatorController& rC) { rC.layers[0].transitions[0].conditions.clear(); },
       "controller /layers/0/transitions/0: a transition needs a condition (\"when\") or an exit time"},
      {[](eng::AnimatorController& rC) { rC.layers[1].weight = 1.5f; }, "controller /layers/1/weight: a layer weight lies in 0..1"},
      {[](eng::AnimatorController& rC) { rC.layers[0].states[1].name = "Idle"; }, "controller /layers/0/states/1/name: state 'Idle' is defined twice"},
      {[](eng::AnimatorController& rC) { rC.layers[0].defaultState = "Dance"; }, "controller /layers/0/default: no state 'Dance' in this layer"},
      {[](eng::AnimatorController& rC) { rC.layers[1].states.clear(); }, "controller /layers/1/states: a layer needs at least one state"},
  };
  for (const auto& [breakIt, expected] : cases) {
    SCOPED_TRACE(expected);
    log.Clear();
    eng::SceneObject& object = world.CreateObject("Client");
    Animator& animator = object.AddComponent<Animator>();
    eng::AnimatorController controller = ClientController();
    breakIt(controller);
    EXPECT_FALSE(animator.SetController(std::move(controller)));
    EXPECT_EQ(animator.Controller(), nullptr);
    ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
    EXPECT_EQ(log.Lines().back().message, "animator on 'Client': " + expected);
  }
}

}  // namespace
}  // namespace enginetest
