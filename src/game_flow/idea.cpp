/*
 * Puts the level's outfit into the bubble, then starts its growth.
 */
#include "game_flow/idea.h"

#include "engine/log.h"
#include "engine/scene3d/sprite_renderer.h"
#include "engine/tween/tween_system.h"
#include "game_flow/level_info.h"

void Idea::Init(int rIndex) {
  if (eng::SpriteRenderer* icon = Icon.Get()) {
    icon->SetSprite(AllLevelsInfo::TargetSpriteOf(rIndex));
  } else {
    eng::Log::Error("Idea: the bubble has no Icon sprite renderer to show the outfit in", &Owner());
  }
  // Outside the branch, so a bubble without an icon still grows.
  eng::TweenScale(Owner(), glm::vec3(1.0f), kGrowSeconds);
}
