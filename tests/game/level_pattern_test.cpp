// Each shipped level's paper pattern against the level as the game plays it: the paper is printed
// with its level's texture and lies where the pattern was drawn for, and every piece, spread in the
// order of its number and settled by the cloth simulation, covers the outline drawn for it, so the
// close look at the paper tells the truth. The outlines come from assets/Patterns/outlines.json,
// which tools/make_patterns.py writes beside the textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "cloth_gameplay/cloth_roll.h"
#include "cloth_gameplay/player_controller.h"
#include "engine/physics/collider.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_holder.h"
#include "engine/scene3d/mesh_renderer.h"
#include "game_flow/game_data.h"
#include "game_flow_fixture.h"

namespace gametest {
namespace {

// How far a settled sheet's edge may lie from its drawn outline, in metres: a fifth of a 5 cm cell, so
// the cutting line (3.5 texels of 2 mm) hugs the cloth's edge. Measured: 1.4 mm at most, but for the
// bow of level 26, which the belt and the bodice under it pull 5.4 mm in.
constexpr float kOutlineSlack = 0.01f;
// The paper's placement is written to a tenth of a millimetre.
constexpr float kPlacement = 1e-4f;

struct Rect {
  float x0 = std::numeric_limits<float>::max();
  float z0 = std::numeric_limits<float>::max();
  float x1 = std::numeric_limits<float>::lowest();
  float z1 = std::numeric_limits<float>::lowest();

  void Add(const glm::vec3& rPoint) {
    x0 = std::min(x0, rPoint.x);
    z0 = std::min(z0, rPoint.z);
    x1 = std::max(x1, rPoint.x);
    z1 = std::max(z1, rPoint.z);
  }
  static Rect From(const nlohmann::json& rValue) { return {rValue[0], rValue[1], rValue[2], rValue[3]}; }
  // The largest distance between matching sides.
  float Off(const Rect& rOther) const {
    return std::max({std::abs(x0 - rOther.x0), std::abs(z0 - rOther.z0), std::abs(x1 - rOther.x1), std::abs(z1 - rOther.z1)});
  }
};

std::ostream& operator<<(std::ostream& rOut, const Rect& rRect) {
  return rOut << "(" << rRect.x0 << ", " << rRect.z0 << ", " << rRect.x1 << ", " << rRect.z1 << ")";
}

nlohmann::json LevelRecord(int rLevel) {
  std::ifstream file(std::filesystem::path(TAILOR_ASSETS_DIR) / "Patterns/outlines.json");
  const nlohmann::json catalogue = nlohmann::json::parse(file);
  for (const nlohmann::json& record : catalogue["levels"]) {
    if (record["level"] == rLevel) return record;
  }
  return nlohmann::json();
}

// The world rectangle (x, z) of what an object's mesh holder draws.
Rect DrawnRect(const eng::SceneObject& rObject) {
  Rect rect;
  const eng::Mesh* mesh = rObject.GetComponent<eng::MeshHolder>()->DrawnMesh();
  for (const glm::vec3& point : mesh->Positions()) rect.Add(rObject.GetTransform().TransformPoint(point));
  return rect;
}

class LevelPattern : public GameFlowTest, public ::testing::WithParamInterface<int> {
 protected:
  void Press(const ClothRoll& rRoll) {
    const glm::vec3 point = eng::Camera::Main(world)->WorldToScreenPoint(rRoll.PickCollider()->WorldCenter());
    driver.QueueTap(point.x, world.ScreenSize().y - point.y);
    Frames(2);
  }
};

TEST_P(LevelPattern, ThePaperIsPrintedWhereItLiesAndEverySettledPieceCoversItsOutline) {
  const int level = GetParam();
  const nlohmann::json record = LevelRecord(level);
  ASSERT_TRUE(record.is_object()) << "no pattern for level " << level;
  StartGame();
  GameData::SetCurGameLevel(level - 1);
  ASSERT_TRUE(world.LoadScene(std::to_string(level)));
  Frames(2);
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 0);

  // The paper: its level's texture at the drawn size, the sheet where the pattern was drawn for it,
  // and the pressable part where the plan put it.
  const eng::SceneObject* paper = world.FindObject("Level" + std::to_string(level) + "/Paper");
  ASSERT_NE(paper, nullptr);
  const std::shared_ptr<eng::Material> material = paper->GetComponent<eng::MeshRenderer>()->SharedMaterial();
  ASSERT_NE(material, nullptr);
  ASSERT_NE(material->texture, nullptr);
  EXPECT_EQ(material->texture->Path(), record["texture"]);
  EXPECT_EQ(material->texture->Width(), record["size"][0]);
  EXPECT_EQ(material->texture->Height(), record["size"][1]);
  EXPECT_LE(DrawnRect(*paper).Off(Rect::From(record["sheet"])), kPlacement) << DrawnRect(*paper);
  const auto* hit = paper->GetComponent<eng::BoxCollider>();
  ASSERT_NE(hit, nullptr);
  const glm::vec3 centre = hit->WorldCenter();
  const Rect hitRect{centre.x - hit->size.x / 2, centre.z - hit->size.z / 2, centre.x + hit->size.x / 2, centre.z + hit->size.z / 2};
  EXPECT_LE(hitRect.Off(Rect::From(record["hit"])), kPlacement) << hitRect;

  // Spread in the order of the numbers on the paper: that order finishes the level.
  const nlohmann::json& pieces = record["pieces"];
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string name = pieces[i]["name"];
    EXPECT_EQ(pieces[i]["number"], static_cast<int>(i) + 1);
    const eng::SceneObject* object = world.FindObject("Rolls/" + name);
    ASSERT_NE(object, nullptr) << name;
    Press(*object->GetComponent<ClothRoll>());
    ASSERT_TRUE(RunUntil("play_state", "state", i + 1 < pieces.size() ? "Normal" : "None")) << name;
  }
  for (const nlohmann::json& piece : pieces) {
    const std::string name = piece["name"];
    const Rect settled = DrawnRect(*world.FindObject("Rolls/" + name));
    const Rect outline = Rect::From(piece["rect"]);
    EXPECT_LE(settled.Off(outline), kOutlineSlack) << name << ": settled " << settled << ", drawn " << outline;
    // The badge lies on its piece.
    EXPECT_TRUE(piece["badge"][0] > outline.x0 && piece["badge"][0] < outline.x1 && piece["badge"][1] > outline.z0 &&
                piece["badge"][1] < outline.z1)
        << name;
  }
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Game, LevelPattern, ::testing::Range(1, 31), [](const ::testing::TestParamInfo<int>& rInfo) {
  return "Level" + std::to_string(rInfo.param);
});

}  // namespace
}  // namespace gametest
