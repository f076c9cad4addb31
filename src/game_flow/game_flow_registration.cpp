/*
 * Links the names used in asset documents to component classes and member pointers, so a loaded
 * document can create a component and fill its fields. The quoted names belong to the documents: a
 * C++ member can be renamed freely, while a changed string no longer matches documents holding the
 * old one.
 */
#include "engine/assets/component_registry.h"
#include "engine/particles/particle_system.h"
#include "engine/scene3d/sprite_renderer.h"
#include "game_flow/client.h"
#include "game_flow/game_flow.h"
#include "game_flow/game_manager.h"
#include "game_flow/home_manager.h"
#include "game_flow/idea.h"
#include "game_flow/level_info.h"
#include "game_flow/sdk_manager.h"
#include "game_flow/skin_cover.h"
#include "game_flow/skin_data.h"

void RegisterGameFlowComponents() {
  // DontDestroy comes from Singleton_Mono, a separate base class for every singleton type, so each
  // type that wants it settable lists it again.
  eng::RegisterComponent<GameManager>("GameManager")
      .Field("startSceneIndex", &GameManager::startSceneIndex)
      .Field("DontDestroy", &GameManager::DontDestroy);
  eng::RegisterComponent<SDKManager>("SDKManager");
  RegisterSkinData();
  RegisterSkinCover();

  AllLevelsInfo::RegisterRecords();
  eng::RegisterComponent<LevelManager>("LevelManager").Field("DontDestroy", &LevelManager::DontDestroy);
  eng::RegisterComponent<HomeManager>("HomeManager")
      .Field("allClients", &HomeManager::allClients)
      .Field("bornPos", &HomeManager::bornPos)
      .Field("centerPos", &HomeManager::centerPos)
      .Field("exitPos", &HomeManager::exitPos)
      .Field("effect", &HomeManager::effect)
      .Field("deskBox", &HomeManager::deskBox)
      .Field("DontDestroy", &HomeManager::DontDestroy);
  eng::RegisterComponent<Client>("Client")
      .Field("ideaPos", &Client::ideaPos)
      .Field("idea", &Client::idea)
      .Field("box", &Client::box)
      .Field("modelSprite", &Client::modelSprite);
  eng::RegisterComponent<Idea>("Idea").Field("Icon", &Idea::Icon);
}
