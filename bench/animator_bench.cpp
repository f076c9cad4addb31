// Animators: 50 figures of 20 driven curves each (10 children keyed in position and rotation), two
// layers, cross-fading between states every half second, updated in whole headless frames; and the
// heap allocations that costs (alloc_counter.h); allocs_per_frame must read 0.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/anim/animation.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace {

constexpr int kFigures = 50;
constexpr int kBones = 10;  // x 2 curves = 20 curves a clip

// Packs the rotation into a vec4 because position and rotation curves share one value type.
glm::vec4 Turn(float rX, float rY, float rZ) { return eng::FromQuat(eng::EulerToQuat({rX, rY, rZ})); }

// Builds a looping one-second clip with a position and a rotation curve for each bone. The name
// only labels it; rAmount scales the motion, so clips built with different amounts give a
// cross-fade distinct poses to blend.
std::shared_ptr<const eng::AnimationClip> MakeClip(const std::string& rName, float rAmount) {
  auto clip = std::make_shared<eng::AnimationClip>();
  clip->name = rName;
  clip->length = 1.0f;
  clip->loop = true;
  for (int bone = 0; bone < kBones; ++bone) {
    // These paths must match the child names the benchmark creates under each figure, or the
    // curves have nothing to drive.
    const std::string path = "Bone" + std::to_string(bone);
    eng::AnimationCurve position;
    position.path = path;
    position.property = eng::EAnimProperty::Position;
    eng::AnimationCurve rotation;
    rotation.path = path;
    rotation.property = eng::EAnimProperty::Rotation;
    // Nine keys, an eighth apart, put the last one exactly at the clip length of 1. Position
    // height cycles through three values: for rAmount 0.3 it runs 0, 0.3, 0.6, 0 and so on, ending
    // on 0.6.
    for (int key = 0; key <= 8; ++key) {
      const float time = static_cast<float>(key) / 8.0f;
      position.times.push_back(time);
      position.values.push_back(glm::vec4(0.0f, rAmount * static_cast<float>(key % 3), 0.1f * static_cast<float>(bone), 0.0f));
      rotation.times.push_back(time);
      rotation.values.push_back(Turn(rAmount * 10.0f * static_cast<float>(key), 5.0f * static_cast<float>(bone), 0.0f));
    }
    clip->curves.push_back(std::move(position));
    clip->curves.push_back(std::move(rotation));
  }
  return clip;
}

std::shared_ptr<const eng::AnimatorController> MakeController() {
  eng::AnimatorController controller;
  controller.parameters = {{"Walk", false}};
  auto state = [](const char* rName, std::shared_ptr<const eng::AnimationClip> rClip) {
    eng::AnimatorState result;
    result.name = rName;
    result.clip = std::move(rClip);
    return result;
  };
  auto transition = [](const char* rFrom, const char* rTo, bool rWalk) {
    eng::AnimatorTransition result;
    result.from = rFrom;
    result.to = rTo;
    result.conditions = {{"Walk", rWalk}};
    result.blend = 0.25f;
    return result;
  };
  eng::AnimatorLayer base;
  base.states = {state("Idle", MakeClip("Idle", 0.1f)), state("Walk", MakeClip("Walk", 0.3f))};
  base.transitions = {transition("Idle", "Walk", true), transition("Walk", "Idle", false)};
  eng::AnimatorLayer upper;
  upper.weight = 0.5f;
  // Covers four of the ten bones. This layer has one state and no transitions, so cross-fades
  // happen in layer 0 alone.
  upper.mask = {"Bone0", "Bone1", "Bone2", "Bone3"};
  upper.states = {state("Wave", MakeClip("Wave", 0.5f))};
  controller.layers = {base, upper};
  // Linking needs the finished layers and a mutable controller, so it comes before the move into
  // the shared const one.
  eng::LinkController(controller);
  return std::make_shared<const eng::AnimatorController>(std::move(controller));
}

void BM_Animators50x20CurvesWholeFrame(benchmark::State& rState) {
  eng::World world;
  const auto controller = MakeController();
  std::vector<eng::Animator*> animators;
  for (int figure = 0; figure < kFigures; ++figure) {
    eng::SceneObject& root = world.CreateObject("Figure" + std::to_string(figure));
    for (int bone = 0; bone < kBones; ++bone) world.CreateObject("Bone" + std::to_string(bone), &root);
    auto& animator = root.AddComponent<eng::Animator>();
    animator.SetController(controller);
    animators.push_back(&animator);
  }
  // Bind, and run into the steady state.
  for (int i = 0; i < 60; ++i) world.RunFrame(eng::Time::kHeadlessFrame);
  long long frame = 0;
  double fading = 0.0;
  // Read after the warm-up, so that building the scene and binding stay out of the count.
  const long long before = benchalloc::Allocations();
  for (auto _ : rState) {
    // Every half second each figure switches state, so a cross-fade is under way half the time.
    if (frame % 30 == 0) {
      // Frames 0 to 29 hold true, 30 to 59 false, then true again.
      for (eng::Animator* animator : animators) animator->SetBool("Walk", (frame / 30) % 2 == 0);
    }
    ++frame;
    world.RunFrame(eng::Time::kHeadlessFrame);
    // One figure can stand for all, since they share a controller and switch on the same frames.
    fading += animators.front()->IsInTransition(0) ? 1.0 : 0.0;
  }
  const double frames = static_cast<double>(rState.iterations());
  // Must stay the first counter stored: filling the counter map allocates, and the right side is
  // evaluated before this entry is inserted.
  rState.counters["allocs_per_frame"] = static_cast<double>(benchalloc::Allocations() - before) / frames;
  rState.counters["fading_share"] = fading / frames;
  // Comes to 1000, one clip per figure; the masked layer and the second clip of a fade are not
  // included.
  rState.counters["curves_per_frame"] = kFigures * kBones * 2;
  rState.SetItemsProcessed(static_cast<int64_t>(rState.iterations()) * kFigures);
}
BENCHMARK(BM_Animators50x20CurvesWholeFrame);

}  // namespace
