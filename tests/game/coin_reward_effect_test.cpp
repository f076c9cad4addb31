// The coin reward effect over its shipped template: the coin count, the scatter's draws, the landing
// time for a table of counts, one completion action that may outlive its starter, the factory's
// reuse of its template, and the effects that cannot fly.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/resources_store.h"
#include "engine/random.h"
#include "engine/ui/ui.h"
#include "panel_test_fixture.h"
#include "screens/money_reward_effect.h"

namespace gametest {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class CoinEffectTest : public PanelTest {
 protected:
  // A target at the canvas's top-left corner area, a start near the bottom centre (screen pixels).
  const glm::vec3 start{270.0f, 200.0f, 0.0f};
  const glm::vec3 target{60.0f, 900.0f, 0.0f};

  MoneyRewardEffect* Make() { return MoneyEffectFactory::GetCoinRewardEffect(*canvasObject); }

  // Runs frames until rDone or rMaxSeconds; answers the game time it took.
  template <class F>
  double RunUntil(F rDone, double rMaxSeconds = 5.0) {
    const double begin = world.GetTime().time;
    while (!rDone() && world.GetTime().time - begin < rMaxSeconds) Frame();
    return world.GetTime().time - begin;
  }
};

TEST_F(CoinEffectTest, TwentyCoinsLandAndRunOneActionUnderTheParent) {
  MoneyRewardEffect* effect = Make();
  ASSERT_NE(effect, nullptr);
  const eng::Ref<eng::SceneObject> object = &effect->Owner();
  EXPECT_EQ(object->Parent(), canvasObject);
  int calls = 0;
  std::vector<glm::vec3> coinsAtAction;
  effect->Init(start, target, 20, 200.0f, [&] {
    ++calls;
    for (const auto& coin : object->Children()) coinsAtAction.push_back(coin->GetTransform().Position());
  });
  EXPECT_EQ(object->ChildCount(), 20);
  const double took = RunUntil([&] { return calls > 0; });
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(took, 0.3 + 19 * 0.03 + 0.4, kFrame + 1e-6);
  ASSERT_EQ(coinsAtAction.size(), 20u);
  for (const glm::vec3& coin : coinsAtAction) EXPECT_LT(glm::length(coin - target), 0.5f);
  // Done: gone at the end of the landing frame, before it is drawn, and nothing runs again.
  EXPECT_TRUE(object.IsNone());
  Frames(60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

struct CountCase {
  int count;
  int coins;  // what the effect holds
};

class CoinCounts : public CoinEffectTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CoinCounts, LastCoinLandsOnSchedule) {
  const CountCase c = GetParam();
  MoneyRewardEffect* effect = Make();
  ASSERT_NE(effect, nullptr);
  int calls = 0;
  effect->Init(start, target, c.count, 200.0f, [&] { ++calls; });
  EXPECT_EQ(effect->Owner().ChildCount(), c.coins);
  const double took = RunUntil([&] { return calls > 0; });
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(took, 0.3 + (c.coins - 1) * 0.03 + 0.4, kFrame + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Game, CoinCounts,
                         ::testing::Values(CountCase{-3, 1}, CountCase{0, 1}, CountCase{1, 1}, CountCase{2, 2}, CountCase{7, 7},
                                           CountCase{40, 40}),
                         [](const ::testing::TestParamInfo<CountCase>& rInfo) {
                           return "Count" + std::string(rInfo.param.count < 0 ? "Minus" : "") + std::to_string(std::abs(rInfo.param.count));
                         });

// Per coin, in child order: an angle in [0, 6.18], then a sideways distance in [0.25, 1] * radius;
// the height offset is the whole radius times the sine.
TEST_F(CoinEffectTest, ScatterDrawsAnAngleThenADistancePerCoin) {
  world.GetRandom().Seed(1234);
  eng::Random expected(1234);
  MoneyRewardEffect* effect = Make();
  ASSERT_NE(effect, nullptr);
  effect->Init(start, target, 5, 200.0f, nullptr);
  std::vector<glm::vec2> from;
  for (const auto& coin : effect->Owner().Children()) from.push_back(eng::UiRect::Of(*coin)->AnchoredPosition());
  RunSeconds(0.25);  // the scatter (0.2 s) is over, no coin has left yet (0.3 s)
  for (size_t i = 0; i < from.size(); ++i) {
    const float angle = expected.Range(0.0f, 6.18f);
    const float distance = expected.Range(50.0f, 200.0f);
    const glm::vec2 now = eng::UiRect::Of(*effect->Owner().Child(static_cast<int>(i)))->AnchoredPosition();
    EXPECT_NEAR(now.x - from[i].x, distance * std::cos(angle), 1e-3f) << "coin " << i;
    EXPECT_NEAR(now.y - from[i].y, 200.0f * std::sin(angle), 1e-3f) << "coin " << i;
  }
}

// The panel that started a flight may be gone when it lands; the action still runs once and finds
// the panel gone through its handle.
TEST_F(CoinEffectTest, ActionRunsAfterItsStarterIsGone) {
  eng::SceneObject& starter = world.CreateObject("Starter", canvasObject);
  const eng::Ref<eng::SceneObject> starterRef = &starter;
  MoneyRewardEffect* effect = Make();
  ASSERT_NE(effect, nullptr);
  int calls = 0;
  bool starterSeen = true;
  effect->Init(start, target, 20, 200.0f, [&, starterRef] {
    ++calls;
    starterSeen = !starterRef.IsNone();
  });
  Frames(10);
  world.Destroy(starter);
  RunUntil([&] { return calls > 0; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(starterSeen);
}

TEST_F(CoinEffectTest, EffectDestroyedInFlightRunsNoAction) {
  MoneyRewardEffect* effect = Make();
  ASSERT_NE(effect, nullptr);
  int calls = 0;
  effect->Init(start, target, 20, 200.0f, [&] { ++calls; });
  Frames(30);  // the fly-in has begun
  world.Destroy(effect->Owner());
  RunSeconds(2.0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(CoinEffectTest, EffectsShareOneTemplateAndFlyIndependently) {
  MoneyRewardEffect* first = Make();
  ASSERT_NE(first, nullptr);
  int a = 0;
  int b = 0;
  first->Init(start, target, 20, 200.0f, [&] { ++a; });
  Frames(20);
  MoneyRewardEffect* second = Make();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  second->Init(start, target, 3, 200.0f, [&] { ++b; });
  EXPECT_EQ(first->Owner().ChildCount(), 20);  // the second does not touch the first
  EXPECT_EQ(second->Owner().ChildCount(), 3);
  RunSeconds(2.0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(CoinEffectTest, SecondInitIsRefused) {
  MoneyRewardEffect* effect = Make();
  ASSERT_NE(effect, nullptr);
  int calls = 0;
  effect->Init(start, target, 4, 200.0f, [&] { ++calls; });
  effect->Init(start, target, 9, 200.0f, [&] { calls += 10; });
  EXPECT_TRUE(log.Contains("MoneyRewardEffect: started twice; the second start is ignored", eng::ELogLevel::Error));
  EXPECT_EQ(effect->Owner().ChildCount(), 4);
  RunSeconds(2.0);
  EXPECT_EQ(calls, 1);
}

TEST_F(CoinEffectTest, EffectWithoutACoinStillRunsItsActionAndSaysWhy) {
  UseAssets(AssembleAssets({}, {{"CoinRewardEffect",
                                 R"({ "name": "CoinRewardEffect", "rect": {}, "components": [{"type": "MoneyRewardEffect"}] })"}}));
  MoneyRewardEffect* effect = Make();
  ASSERT_NE(effect, nullptr);
  int calls = 0;
  effect->Init(start, target, 20, 200.0f, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.Contains("the effect has no coin child to fly", eng::ELogLevel::Error));
}

TEST_F(CoinEffectTest, MissingTemplateGivesNoEffectAndSaysWhere) {
  UseAssets(AssembleAssets({}, {}));
  EXPECT_EQ(Make(), nullptr);
  EXPECT_TRUE(log.Contains("MoneyEffectFactory: no coin effect template at UIPrefabs/CoinRewardEffect", eng::ELogLevel::Error));
}

}  // namespace
}  // namespace gametest
