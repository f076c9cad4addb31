// Slicing files beside sprites: the border a sliced image takes from its sprite, an image's own border
// over it, every shipped sprite loading with its recorded border, the refusals of bad files, and the
// fabric materials made beside the fabric textures.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/assets/assets.h"
#include "engine/engine_components.h"
#include "engine/scene3d/material.h"
#include "ui_test_fixture.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

class SpriteSlicing : public UiTest {
 protected:
  SpriteSlicing() {
    eng::RegisterUiComponents();
    fs::create_directories(mFolder / "UIPrefabs");
    // Panel.png is 48 x 48.
    fs::copy_file(fs::path(TAILOR_TEST_DATA_DIR) / "ui" / "Sprites" / "Panel.png", mFolder / "Panel.png",
                  fs::copy_options::overwrite_existing);
  }
  ~SpriteSlicing() override {
    std::error_code error;
    fs::remove_all(mFolder, error);
  }

  void Write(const fs::path& rRelative, const std::string& rText) { std::ofstream(mFolder / rRelative) << rText; }

  // The image of a one-object template {"type": "Image", "sprite": "Panel", <rFields>} instantiated
  // under the canvas with a 200 x 100 rect.
  const eng::UiImage* ImageOf(const std::string& rFields) {
    Write("UIPrefabs/P.json", R"({"name": "P", "rect": {"size": [200, 100]}, "components": [{"type": "Image", "sprite": "Panel")" +
                                  rFields + "}]}");
    eng::TemplateRef panel = store.LoadTemplate("UIPrefabs/P");
    if (panel == nullptr) return nullptr;
    eng::SceneObject* object = store.Instantiate(panel, canvasObject);
    return object != nullptr ? object->GetComponent<eng::UiImage>() : nullptr;
  }

  static fs::path MakeFolder() {
    const fs::path folder = fs::path(::testing::TempDir()) / ("tailor_slicing_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
  }

  fs::path mFolder = MakeFolder();
  eng::ResourcesStore store{world, mFolder};
};

TEST_F(SpriteSlicing, SlicedImageTakesTheBorderOfTheSlicingFile) {
  Write("Panel.sprite.json", R"({"border": {"left": 10, "bottom": 12, "right": 8, "top": 6}})");
  const eng::UiImage* image = ImageOf(R"(, "mode": "Sliced")");
  ASSERT_NE(image, nullptr) << log.Lines().back().message;
  EXPECT_EQ(image->GetSprite()->Border(), glm::vec4(10, 12, 8, 6));
  EXPECT_EQ(image->Border(), glm::vec4(10, 12, 8, 6));

  // The corners keep their pixel size: the slice lines lie 10 units in from the left, 8 from the
  // right, 12 up from the bottom and 6 down from the top of the 200 x 100 rect (pivot in the middle).
  eng::UiMesh mesh;
  image->BuildMesh(mesh);
  std::set<float> xs, ys;
  for (const eng::UiVertex& vertex : mesh.vertices) {
    xs.insert(vertex.position.x);
    ys.insert(vertex.position.y);
  }
  EXPECT_EQ(xs, (std::set<float>{-100, -90, 92, 100}));
  EXPECT_EQ(ys, (std::set<float>{-50, -38, 44, 50}));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

TEST_F(SpriteSlicing, ImageBorderOverridesTheSlicingFile) {
  Write("Panel.sprite.json", R"({"border": {"left": 10, "bottom": 12, "right": 8, "top": 6}})");
  const eng::UiImage* image = ImageOf(R"(, "border": [4, 4, 4, 4])");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Border(), glm::vec4(4));
  EXPECT_EQ(image->GetSprite()->Border(), glm::vec4(10, 12, 8, 6));
}

TEST_F(SpriteSlicing, NoSlicingFileMeansNoBorder) {
  const eng::UiImage* image = ImageOf(R"(, "mode": "Sliced")");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Border(), glm::vec4(0));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

struct BadSlicing {
  const char* name;
  const char* text;
  const char* reason;  // what follows "assets-folder/Panel.sprite.json: "
};

void PrintTo(const BadSlicing& rCase, std::ostream* rOut) { *rOut << rCase.name; }

class SpriteSlicingRefused : public SpriteSlicing, public ::testing::WithParamInterface<BadSlicing> {};

TEST_P(SpriteSlicingRefused, OneLineNamingTheFileThePlaceAndTheReason) {
  Write("Panel.sprite.json", GetParam().text);
  EXPECT_EQ(store.LoadAsset<eng::Sprite>("Panel"), nullptr);
  ASSERT_EQ(log.Count(eng::ELogLevel::Error), 1);
  const std::string folder = mFolder.filename().string();
  EXPECT_EQ(log.Lines().back().message,
            folder + "/Panel.png: its slicing file is refused: " + folder + "/Panel.sprite.json: " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteSlicingRefused,
    ::testing::Values(
        BadSlicing{"NotJson", "{\"border\": ", "line 1, column 12: malformed JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        BadSlicing{"UnknownKey", R"({"border": {"left": 1, "bottom": 1, "right": 1, "top": 1}, "pivot": [0, 0]})",
                   "/pivot: unknown key 'pivot' of a sprite's slicing (border)"},
        BadSlicing{"BorderAsArray", R"({"border": [1, 2, 3, 4]})", "/border: expected an object (a border), got an array"},
        BadSlicing{"SideMissing", R"({"border": {"left": 1, "bottom": 1, "right": 1}})",
                   "/border: the border needs all four sides; 'top' is missing"},
        BadSlicing{"SideNotANumber", R"({"border": {"left": "wide", "bottom": 1, "right": 1, "top": 1}})",
                   "/border/left: expected a number, got a string"},
        BadSlicing{"NegativeSide", R"({"border": {"left": -2, "bottom": 1, "right": 1, "top": 1}})",
                   "/border: border (-2, 1, 1, 1) has a negative side"},
        BadSlicing{"WiderThanTheSprite", R"({"border": {"left": 30, "bottom": 1, "right": 30, "top": 1}})",
                   "/border: border (30, 1, 30, 1) is wider than the sprite (48, 48)"}),
    [](const ::testing::TestParamInfo<BadSlicing>& rInfo) { return std::string(rInfo.param.name); });

// Every sprite the art tools committed loads, and each one with a slicing file has its border.
class ShippedSprites : public WorldTest {};

TEST_F(ShippedSprites, EveryCommittedSpriteLoadsWithItsRecordedBorder) {
  eng::RegisterUiComponents();
  const fs::path assets = TAILOR_ASSETS_DIR;
  eng::ResourcesStore store(world, assets);
  int sprites = 0;
  int sliced = 0;
  for (const auto& entry : fs::recursive_directory_iterator(assets / "Sprites")) {
    if (entry.path().extension() != ".png") continue;
    std::string path = fs::relative(entry.path(), assets).replace_extension().generic_string();
    auto sprite = store.LoadAsset<eng::Sprite>(path);
    ASSERT_NE(sprite, nullptr) << path << ": " << (log.Lines().empty() ? "" : log.Lines().back().message);
    ++sprites;
    fs::path slicing = entry.path();
    slicing.replace_extension(".sprite.json");
    if (fs::exists(slicing)) {
      ++sliced;
      EXPECT_NE(sprite->Border(), glm::vec4(0)) << path;
    } else {
      EXPECT_EQ(sprite->Border(), glm::vec4(0)) << path;
    }
  }
  EXPECT_GT(sliced, 0);
  EXPECT_GT(sprites, sliced);
  // The green button's corners: 50 px at the sides and the top, 70 at the bottom (its lip and shadow).
  EXPECT_EQ(store.LoadAsset<eng::Sprite>("Sprites/UI/ButtonGreen")->Border(), glm::vec4(50, 70, 50, 52));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

// The cloth sheets' materials the art tools write: each draws its fabric's texture on both sides.
TEST_F(ShippedSprites, EveryFabricMaterialLoadsItsTexture) {
  eng::RegisterEngineComponents();
  const fs::path assets = TAILOR_ASSETS_DIR;
  eng::ResourcesStore store(world, assets);
  int materials = 0;
  for (const auto& entry : fs::directory_iterator(assets / "Materials" / "Fabrics")) {
    const std::string path = "Materials/Fabrics/" + entry.path().stem().string();
    auto material = store.LoadAsset<eng::Material>(path);
    ASSERT_NE(material, nullptr) << path;
    ASSERT_NE(material->texture, nullptr) << path;
    EXPECT_EQ(material->texture->Path(), "Sprites/Fabrics/" + entry.path().stem().string());
    EXPECT_TRUE(material->doubleSided) << path;
    ++materials;
  }
  EXPECT_EQ(materials, static_cast<int>(std::distance(fs::directory_iterator(assets / "Sprites" / "Fabrics"), fs::directory_iterator())));
  EXPECT_EQ(log.Count(eng::ELogLevel::Error), 0);
}

}  // namespace
}  // namespace enginetest
