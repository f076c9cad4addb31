// The shop's home stage inside the whole game: a game-flow test with helpers to reach the hand-over
// through a real level completion, to find the staged client and its bubble, and to run the shop on
// a changed copy of the shipped assets (a scene with other clients, a broken level table).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/scene3d/sprite_renderer.h"
#include "game_flow/client.h"
#include "game_flow/game_data.h"
#include "game_flow/home_manager.h"
#include "game_flow/idea.h"
#include "game_flow_fixture.h"
#include "panel_test_fixture.h"
#include "scratch_folder.h"

namespace gametest {

class HomeStageTest : public GameFlowTest {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;
  static constexpr double kSlack = kFrame + 1e-6;

  // The shipped assets copied to a scratch folder that the game then runs on; change it before StartGame.
  std::filesystem::path UseAssetCopy() {
    if (mCopy == nullptr) {
      mCopy = std::make_unique<testsupport::TempFolder>("tailor-shop-assets");
      std::filesystem::copy(TAILOR_ASSETS_DIR, mCopy->Path(), std::filesystem::copy_options::recursive);
      assets = mCopy->Path();
    }
    return assets;
  }
  void WriteAsset(const std::string& rPath, const std::string& rText) {
    const std::filesystem::path file = UseAssetCopy() / rPath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << rText;
  }
  nlohmann::json ReadAsset(const std::string& rPath) {
    std::ifstream in(assets / rPath);
    return nlohmann::json::parse(in);
  }

  // The hand-over ends by opening the game complete panel, which its own screens build; where the
  // assets have none yet, a bare stand-in serves, since only the moment it opens matters here.
  void EnsureCompletePanel() {
    if (std::filesystem::exists(assets / "UIPrefabs/GameCompletePanel.json")) return;
    WriteAsset("UIPrefabs/GameCompletePanel.json",
               R"({ "name": "GameCompletePanel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                    "components": [{"type": "OV_ModuleConnector"}] })");
  }

  HomeManager& Home() {
    HomeManager* home = HomeManager::Instance();
    EXPECT_NE(home, nullptr);
    return *home;
  }
  Client* CurClient() { return HomeManager::Instance() != nullptr ? HomeManager::Instance()->CurClient() : nullptr; }

  // The live thought bubbles (scene roots with an Idea).
  int BubbleCount() const {
    int count = 0;
    for (const auto& root : world.Roots()) {
      if (!root->IsDestroying() && root->GetComponent<Idea>() != nullptr) ++count;
    }
    return count;
  }
  Idea* Bubble() const {
    for (const auto& root : world.Roots()) {
      if (!root->IsDestroying()) {
        if (Idea* idea = root->GetComponent<Idea>()) return idea;
      }
    }
    return nullptr;
  }

  // Runs frames until rDone holds; false after rMaxFrames.
  template <class TDone>
  bool RunUntilTrue(TDone rDone, int rMaxFrames = 900) {
    for (int i = 0; i < rMaxFrames; ++i) {
      if (rDone()) return true;
      Frame();
    }
    return rDone();
  }
  void RunSeconds(double rSeconds) {
    const double end = world.GetTime().time + rSeconds - 1e-9;
    while (world.GetTime().time < end) Frame();
  }

  // Plays a level through the game manager (start, completion report) and runs until the shop
  // scene has loaded again with status Complete; answers the game time of that first shop frame.
  double CompleteALevelAndReturnToTheShop() {
    GameManager& manager = *GameManager::Instance();
    manager.GameStart();
    EXPECT_TRUE(RunUntil("view_opened", "table", "GamingPanel"));
    manager.GameComplete();
    EXPECT_TRUE(RunUntil("scene_loaded", "scene", "HomeScene"));
    EXPECT_EQ(manager.CurStatus(), EGameStatus::Complete);
    Frame();  // the shop's first frame: the home manager's first-active step stages the client
    return world.GetTime().time;
  }

  static std::string SpritePath(const eng::SpriteRenderer* rRenderer) {
    return rRenderer != nullptr && rRenderer->GetSprite() != nullptr ? rRenderer->GetSprite()->Path() : "";
  }
  // The shipped level table's outfit of row rRow, read from the table file itself.
  static std::string OutfitOfRow(int rRow) {
    const nlohmann::json table = nlohmann::json::parse(std::ifstream(std::filesystem::path(TAILOR_ASSETS_DIR) / "GameData/AllLevelsInfo.json"));
    return table.at("mInfos").at(static_cast<size_t>(rRow)).at("targetSprite").get<std::string>();
  }

 private:
  std::unique_ptr<testsupport::TempFolder> mCopy;
};

}  // namespace gametest
