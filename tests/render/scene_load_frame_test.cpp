// The window's real-clock frame that ends by loading a scene is not drawn: its picture would show
// the new scene before any of its objects had their first frame (the shop's level bar, for one, all
// lit for a frame). The previous picture stays up; the next frame draws the new scene.
#include "render_fixture.h"

#include "engine/scene3d/scene3d.h"

namespace {

using rendertest::RendererTest;

// One scene, "Box": a main camera and an unlit box in front of it.
class BoxSceneSource final : public eng::SceneSource {
 public:
  int SceneCount() const override { return 1; }
  std::string SceneName(int) const override { return "Box"; }
  std::optional<std::vector<std::unique_ptr<eng::SceneObject>>> BuildScene(eng::World& rWorld,
                                                                            std::string_view rName) override {
    if (rName != "Box") return std::nullopt;
    std::vector<std::unique_ptr<eng::SceneObject>> roots;
    roots.push_back(rWorld.CreateDetached("Camera"));
    eng::Camera& camera = roots.back()->AddComponent<eng::Camera>();
    camera.isMain = true;
    camera.clearColor = glm::vec4(0, 0, 0, 1);
    roots.push_back(rWorld.CreateDetached("Box"));
    roots.back()->GetTransform().SetLocalPosition({0, 0, 5});
    roots.back()->AddComponent<eng::MeshHolder>().SetSharedMesh(eng::MakeSharedMesh({eng::EMeshShape::Box, glm::vec3(1.0f)}));
    auto material = std::make_shared<eng::Material>();
    material->baseColor = glm::vec4(1, 0, 0, 1);
    material->unlit = true;
    roots.back()->AddComponent<eng::MeshRenderer>().SetSharedMaterial(material);
    return roots;
  }
};

TEST_F(RendererTest, AFrameThatLoadsASceneIsNotDrawnAndTheNextOneDrawsIt) {
  BoxSceneSource source;
  world.SetSceneSource(&source);
  driver->Frame();  // the fixture's camera alone: nothing to draw but the clear
  EXPECT_EQ(Stats().opaqueDrawCalls, 0);

  ASSERT_TRUE(world.LoadScene("Box"));
  const int64_t before = world.GetTime().frameCount;
  driver->Frame();  // the load happens at this frame's end
  EXPECT_EQ(world.ActiveSceneName(), "Box");
  EXPECT_EQ(world.GetTime().frameCount, before + 1) << "the frame itself ran";
  EXPECT_EQ(Stats().opaqueDrawCalls, 0) << "the load frame was drawn";

  driver->Frame();
  EXPECT_EQ(Stats().opaqueDrawCalls, 1) << "the frame after the load draws the new scene";
  driver->Frame();
  EXPECT_EQ(Stats().opaqueDrawCalls, 1);
  world.SetSceneSource(nullptr);
}

}  // namespace
