// The coin reward effect: a burst of coins springs up at a button, scatters, and the coins then fly
// one after another to a money counter; when the last one lands, the one completion action runs and
// the effect removes itself. MoneyEffectFactory makes effects from the template
// "UIPrefabs/CoinRewardEffect", whose root carries MoneyRewardEffect and exactly one coin child (a
// rect) at index 0; Init clones that coin until the effect holds `count` coins.
// Timing for n coins: a 0.2 s scatter inside a 0.3 s pause, then a coin leaves every 0.03 s and each
// flies 0.4 s, so the last lands 0.3 + (n - 1) * 0.03 + 0.4 s after Init (1.27 s for 20 coins).
// Scatter: per coin, in child order, an angle in [0, 6.18] radians and a sideways distance in
// [0.25, 1] * radius are drawn from the World's random numbers (angle first); the height offset uses
// the whole radius. Positions given are world positions (UI world space is screen pixels); the
// scatter moves anchored positions (canvas units).
// Effects are made under the UI root, so they outlive the panel that started them: a completion
// action must hold what it touches by Ref and check it. An effect destroyed before its last coin
// lands (the UI root going away) runs no action. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/sequence.h"

namespace eng {
class SceneObject;
}

class MoneyRewardEffect final : public eng::Component {
 public:
  static constexpr float kMaxAngle = 6.18f;
  static constexpr float kMinDistanceShare = 0.25f;
  static constexpr float kScatterSeconds = 0.2f;
  static constexpr float kScatterPause = 0.3f;
  static constexpr float kFlySeconds = 0.4f;
  static constexpr float kFlyInterval = 0.03f;

  // Places the effect at rStartWorldPos, then starts it as the other Init does.
  void Init(glm::vec3 rStartWorldPos, glm::vec3 rTargetPos, int rCount, float rRadius, std::function<void()> rCallBack);
  // Clones the coin until the effect holds rCount coins (at least the one), then starts the flight.
  // rCallBack (may be empty) runs once, when the last coin lands. A second Init is refused.
  void Init(glm::vec3 rTargetPos, int rCount, float rRadius, std::function<void()> rCallBack);

  bool HasLanded() const { return mLanded; }

 private:
  eng::Sequence Fly(glm::vec3 rTargetPos, float rRadius);
  // The last coin arrived: the action, then the effect goes at the end of the frame.
  void Land();

  std::function<void()> mCallBack;
  bool mStarted = false;
  bool mLanded = false;
};

class MoneyEffectFactory {
 public:
  static constexpr const char* kTemplatePath = "UIPrefabs/CoinRewardEffect";

  // A new effect as the last child of rParent, or nullptr after an error line (no template, or a
  // template without MoneyRewardEffect). The template is loaded on first use and reused while the
  // resources store keeps it (the game's store keeps it for the whole run); a template that was
  // unloaded in between is loaded again.
  static MoneyRewardEffect* GetCoinRewardEffect(eng::SceneObject& rParent);

 private:
  // Weak: the resources store owns the template; a cache that kept it past its store and World would
  // outlive the objects the template was built for.
  static inline std::weak_ptr<const void> sHold;
  static inline const eng::SceneObject* sTemplate = nullptr;
};
