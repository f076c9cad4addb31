#include "screens/money_reward_effect.h"

#include "engine/audio/audio.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tween.h"
#include "engine/world.h"
#include "ui_framework/ov_templates.h"

MoneyRewardEffect* MoneyEffectFactory::GetCoinRewardEffect(eng::SceneObject& rParent) {
  std::shared_ptr<const void> hold = sHold.lock();
  if (hold == nullptr) {
    const OV_Template loaded = OV_LoadTemplate(kTemplatePath);
    if (!loaded) {
      eng::Log::Error(std::string("MoneyEffectFactory: no coin effect template at ") + kTemplatePath, &rParent);
      return nullptr;
    }
    hold = loaded.hold;
    sHold = hold;
    sTemplate = loaded.root;
  }
  if (sTemplate->GetComponent<MoneyRewardEffect>() == nullptr) {
    eng::Log::Error(std::string("MoneyEffectFactory: the template ") + kTemplatePath + " has no MoneyRewardEffect on its root",
                    &rParent);
    return nullptr;
  }
  eng::SceneObject* effect = OV_InstantiateTemplate(*sTemplate, rParent);
  return effect == nullptr ? nullptr : effect->GetComponent<MoneyRewardEffect>();
}

void MoneyRewardEffect::Init(glm::vec3 rStartWorldPos, glm::vec3 rTargetPos, int rCount, float rRadius,
                             std::function<void()> rCallBack) {
  if (mStarted) {
    eng::Log::Error("MoneyRewardEffect: started twice; the second start is ignored", &Owner());
    return;
  }
  GetTransform().SetPosition(rStartWorldPos);
  Init(rTargetPos, rCount, rRadius, std::move(rCallBack));
}

void MoneyRewardEffect::Init(glm::vec3 rTargetPos, int rCount, float rRadius, std::function<void()> rCallBack) {
  if (mStarted) {
    eng::Log::Error("MoneyRewardEffect: started twice; the second start is ignored", &Owner());
    return;
  }
  mStarted = true;
  mCallBack = std::move(rCallBack);
  eng::SceneObject& self = Owner();
  eng::SceneObject* coin = self.Child(0);
  if (coin == nullptr) {
    // The reward must still reach the player: the action runs now, without coins to show.
    eng::Log::Error("MoneyRewardEffect '" + self.Path() + "': the effect has no coin child to fly", &self);
    Land();
    return;
  }
  for (int i = 1; i < rCount; ++i) OV_InstantiateTemplate(*coin, self);
  // Every coin runs two tweens (the scatter, then the flight): growing the pool now keeps the
  // frames of the flight free of allocations.
  eng::TweenSystem& tweens = GetWorld().Tweens();
  tweens.Reserve(static_cast<size_t>(tweens.RunningCount()) + 2 * static_cast<size_t>(self.ChildCount()));
  StartSequence(Fly(rTargetPos, rRadius));
}

eng::Sequence MoneyRewardEffect::Fly(glm::vec3 rTargetPos, float rRadius) {
  eng::Random& random = GetWorld().GetRandom();
  for (const auto& child : Owner().Children()) {
    const float angle = random.Range(0.0f, kMaxAngle);
    const float distance = random.Range(kMinDistanceShare * rRadius, rRadius);
    eng::UiRect* rect = eng::UiRect::Of(*child);
    if (rect == nullptr) continue;
    const glm::vec2 from = rect->AnchoredPosition();
    eng::TweenAnchoredPosition(*rect, from + glm::vec2(distance * std::cos(angle), rRadius * std::sin(angle)), kScatterSeconds);
  }
  co_await eng::Wait(kScatterPause);
  const eng::Wait interval(kFlyInterval);
  // The child count is read at every step: whatever the scene did meanwhile, the last coin present
  // is the one whose landing completes the effect.
  for (int i = 0; i < Owner().ChildCount() - 1; ++i) {
    eng::TweenMove(*Owner().Child(i), rTargetPos, kFlySeconds);
    co_await interval;
  }
  if (Owner().ChildCount() == 0) {
    Land();
    co_return;
  }
  eng::Ref<MoneyRewardEffect> self = this;
  eng::TweenMove(*Owner().Child(Owner().ChildCount() - 1), rTargetPos, kFlySeconds).OnComplete([self] {
    if (MoneyRewardEffect* effect = self.Get()) effect->Land();
  });
}

void MoneyRewardEffect::Land() {
  if (mLanded) return;
  mLanded = true;
  eng::Audio::Of(GetWorld()).PlaySound("Coin");
  std::function<void()> action = std::exchange(mCallBack, nullptr);
  if (action) action();
  // A finished effect is never reused: it goes at the end of this frame (before anything is drawn),
  // so effects do not pile up under the UI root over a long session.
  GetWorld().Destroy(Owner());
}
