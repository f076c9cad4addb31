// The 3D scene in the real window: `tailor` under a virtual X screen plays the test scene of
// tests/data/scene3d and takes a screenshot; the pixels where the scene puts a lit box, its shadow on
// the floor, a double-sided sheet seen from its back, a world sprite, a missing model's magenta
// placeholder and a scroll view's clipped content must show them. Where they land on the screen comes
// from the same camera, computed here.
#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/camera.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "virtual_screen.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class ScenePixels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::filesystem::path xvfbRun = apptest::FindXvfbRun();
    if (xvfbRun.empty()) return;
    sScratch = std::make_unique<apptest::TempFolder>();
    const std::filesystem::path picture = *sScratch / "showroom.png";
    apptest::WriteFile(*sScratch / "shot.script", "frames 3\nscreenshot " + picture.string() + "\nquit\n");
    sExitCode = apptest::RunTailorOnVirtualScreen(
        xvfbRun,
        {"--assets", std::string(TAILOR_TEST_DATA_DIR) + "/scene3d", "--data-dir", (*sScratch / "data").string(), "--size",
         std::to_string(kWidth) + "x" + std::to_string(kHeight), "--seed", "3", "--script", (*sScratch / "shot.script").string()},
        sScratch->Path(), sErr);
    int channels = 0;
    sPixels = stbi_load(picture.c_str(), &sShotWidth, &sShotHeight, &channels, 3);
  }
  static void TearDownTestSuite() {
    if (sPixels != nullptr) stbi_image_free(sPixels);
    sPixels = nullptr;
    sScratch.reset();
  }

  void SetUp() override {
    if (sScratch == nullptr) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    ASSERT_EQ(sExitCode, 0) << sErr;
    ASSERT_NE(sPixels, nullptr) << sErr;
    ASSERT_EQ(sShotWidth, kWidth);
    ASSERT_EQ(sShotHeight, kHeight);
    // The scene's camera, to find where a world point lands.
    world.SetScreenSize({kWidth, kHeight});
    eng::SceneObject& eye = world.CreateObject("Camera");
    eye.GetTransform().SetLocalPosition({0, 4, -6});
    eye.GetTransform().SetLocalEulerAngles({35, 0, 0});
    camera = &eye.AddComponent<eng::Camera>();
    camera->fov = 60;
    camera->nearClip = 0.1f;
    camera->farClip = 50;
  }

  // The colour at a world point (0..255 per channel).
  glm::ivec3 At(glm::vec3 rWorld) const {
    const glm::vec3 screen = camera->WorldToScreenPoint(rWorld);
    return AtPixel(static_cast<int>(screen.x), kHeight - 1 - static_cast<int>(screen.y));
  }
  static glm::ivec3 AtPixel(int rX, int rYFromTop) {
    const stbi_uc* pixel = sPixels + 3 * (rYFromTop * sShotWidth + rX);
    return {pixel[0], pixel[1], pixel[2]};
  }
  static int Brightness(glm::ivec3 rColor) { return rColor.r + rColor.g + rColor.b; }

  eng::World world;
  eng::Camera* camera = nullptr;
  static inline std::unique_ptr<apptest::TempFolder> sScratch;
  static inline int sExitCode = -1;
  static inline std::string sErr;
  static inline stbi_uc* sPixels = nullptr;
  static inline int sShotWidth = 0;
  static inline int sShotHeight = 0;
};

TEST_F(ScenePixels, TheLitBoxShowsItsColourBrighterOnTopThanOnItsShadedSide) {
  const glm::ivec3 top = At({-1.2f, 1.0f, 0.0f});  // the face towards the sun
  const glm::ivec3 front = At({-1.2f, 0.5f, -0.5f});
  EXPECT_GT(top.r, 2 * top.g) << "red box";
  EXPECT_GT(front.r, 2 * front.g);
  EXPECT_GT(Brightness(top), Brightness(front) + 30) << "lit from above more than from the front";
}

TEST_F(ScenePixels, TheBoxCastsASoftShadowOnTheFloorTowardsTheSideAwayFromTheSun) {
  // The sun's direction: rotation (50, -70, 0); the shadow of the box's top centre lies along it.
  const glm::vec3 sun = glm::normalize(eng::EulerToQuat({50, -70, 0}) * glm::vec3(0, 0, 1));
  const glm::vec3 top(-1.2f, 1.0f, 0.0f);
  const glm::vec3 shadow = top + sun * (top.y / -sun.y);
  const glm::ivec3 shaded = At(shadow);
  const glm::ivec3 lit = At({0.6f, 0.0f, -1.8f});
  EXPECT_LT(Brightness(shaded) * 10, Brightness(lit) * 7) << "shadow " << shaded.r << " vs floor " << lit.r;
  // Grey, not a colour: the floor's tone darkened.
  EXPECT_NEAR(shaded.r, shaded.g, 25);
}

TEST_F(ScenePixels, ADoubleSidedSheetShowsFromItsBackAndASingleSidedOneDoesNot) {
  // Both sheets face down (turned 180 degrees about x); the camera sees their backs from above.
  const glm::ivec3 doubleSided = At({1.5f, 1.8f, -1.0f});
  EXPECT_GT(doubleSided.b, doubleSided.r + 60) << "blue sheet";
  const glm::ivec3 singleSided = At({1.5f, 1.8f, 1.0f});
  EXPECT_LT(singleSided.b - singleSided.r, 60) << "what lies behind shows through";
}

TEST_F(ScenePixels, TheWorldSpriteFacesTheCameraInItsOwnColour) {
  const glm::ivec3 bubble = At({0.2f, 2.3f, 0.5f});
  EXPECT_GT(bubble.r, 200);
  EXPECT_GT(bubble.g, 180);
  EXPECT_LT(bubble.b, 100);
}

TEST_F(ScenePixels, AMissingModelIsOneErrorLineAndAMagentaBox) {
  const glm::ivec3 lost = At({-2.2f, 0.4f, 3.0f});
  EXPECT_GT(lost.r, 230);
  EXPECT_LT(lost.g, 30);
  EXPECT_GT(lost.b, 230);
  EXPECT_NE(sErr.find("Showroom.json: /roots/6/components/0/mesh: cannot load 'Models/Missing.glb'"), std::string::npos) << sErr;
  EXPECT_EQ(sErr.find("[error]", sErr.find("[error]") + 1), std::string::npos) << "one error line only: " << sErr;
}

TEST_F(ScenePixels, AParticleBurstShowsAsCameraFacingDiscs) {
  const glm::ivec3 burst = At({0.6f, 2.6f, -3.2f});
  EXPECT_GT(burst.g, 200) << "green particles";
  EXPECT_GT(burst.g, burst.r + 100);
  EXPECT_GT(burst.g, burst.b + 80);
  // Beside the disc (0.4 across) the floor shows again.
  const glm::ivec3 beside = At({1.3f, 2.6f, -3.2f});
  EXPECT_LT(beside.g, beside.r + 40);
}

TEST_F(ScenePixels, AScrollViewShowsItsContentOnlyInsideItsViewport) {
  // The strip: 600 x 200 canvas units, 200 above the bottom edge, centred; half a pixel per unit at
  // 540 x 960. Its content is 1800 units wide and starts at the strip's left edge.
  const int row = kHeight - 100;
  const glm::ivec3 inside = AtPixel(400, row);
  EXPECT_GT(inside.g, inside.r + 60) << "green content inside";
  const glm::ivec3 outside = AtPixel(460, row);
  EXPECT_LT(outside.g, outside.r + 30) << "no green beyond the viewport's right edge";
}

}  // namespace
