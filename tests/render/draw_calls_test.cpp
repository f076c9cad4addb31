// Draw calls of known scenes in a real window, by pass, with the pixels that show batching changed
// nothing: items of one look are one call (instanced, or over their meshes merged) that still puts
// every item in its place and colour, casters are one call, a steady scene builds no geometry again
// however its items move, and the UI's images and texts share calls as far as the order of drawing
// allows while later siblings stay on top and a scroll view still clips.
#include "render_fixture.h"

#include <algorithm>
#include <functional>

#include "engine/scene3d/scene3d.h"
#include "engine/ui/ui.h"

namespace {

using rendertest::Burst;
using rendertest::kHeight;
using rendertest::kWidth;
using rendertest::RendererTest;

std::shared_ptr<eng::Material> Unlit(glm::vec4 rColor) {
  auto material = std::make_shared<eng::Material>();
  material->baseColor = rColor;
  material->unlit = true;
  if (rColor.a < 1.0f) material->blend = eng::EBlendMode::AlphaBlend;
  return material;
}

eng::SceneObject& AddBox(eng::World& rWorld, glm::vec3 rPos, float rSize, const std::shared_ptr<const eng::Mesh>& rMesh,
                         const std::shared_ptr<eng::Material>& rMaterial) {
  eng::SceneObject& object = rWorld.CreateObject("Box");
  object.GetTransform().SetLocalPosition(rPos);
  object.GetTransform().SetLocalScale(glm::vec3(rSize));
  object.AddComponent<eng::MeshHolder>().SetSharedMesh(rMesh);
  object.AddComponent<eng::MeshRenderer>().SetSharedMaterial(rMaterial);
  return object;
}

TEST_F(RendererTest, ItemsOfOneLookAreOneCallEachInItsPlaceAndASteadySceneBuildsNoGeometry) {
  eng::SceneObject& sun = world.CreateObject("Sun");
  sun.GetTransform().SetLocalEulerAngles({50, -30, 0});
  sun.AddComponent<eng::DirectionalLight>();
  eng::SceneObject& floor = world.CreateObject("Floor");
  floor.GetTransform().SetLocalPosition({0, -1.5f, 8});
  floor.AddComponent<eng::MeshHolder>().SetSharedMesh(eng::MakeSharedMesh({eng::EMeshShape::Plane, {20, 0, 20}}));
  floor.AddComponent<eng::MeshRenderer>();

  // Unlit, so every pixel of an item is its colour exactly. Four colours, three meshes, one look.
  const auto box = eng::MakeSharedMesh({eng::EMeshShape::Box, glm::vec3(1.0f)});
  const auto ball = eng::MakeSharedMesh({eng::EMeshShape::Sphere, glm::vec3(1.0f)});
  const auto drum = eng::MakeSharedMesh({eng::EMeshShape::Cylinder, glm::vec3(1.0f)});
  struct Placed {
    glm::vec3 at;
    glm::ivec3 color;
    eng::SceneObject* object;
  };
  std::vector<Placed> items;
  const auto place = [&](glm::vec3 rAt, const std::shared_ptr<const eng::Mesh>& rMesh, glm::ivec3 rColor) {
    eng::SceneObject& object = AddBox(world, rAt, 0.6f, rMesh, Unlit(glm::vec4(glm::vec3(rColor) / 255.0f, 1.0f)));
    items.push_back({rAt, rColor, &object});
  };
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      place({-3.0f + 2.0f * static_cast<float>(column), 1.2f * static_cast<float>(row), 8}, box, row == 1 ? glm::ivec3(255, 0, 0) : glm::ivec3(0, 255, 0));
    }
  }
  for (float x : {-2.0f, 0.0f, 2.0f}) place({x, 0.6f, 8}, ball, {255, 255, 0});
  for (float x : {-4.6f, 4.6f}) place({x, 1.2f, 8}, drum, {0, 255, 255});
  // Side by side at one depth: neighbours in back-to-front order.
  const auto glass = Unlit({0, 0, 1, 0.5f});
  const std::vector<glm::vec3> panes = {{-1.5f, -0.9f, 5}, {0, -0.9f, 5}, {1.5f, -0.9f, 5}};
  for (const glm::vec3& at : panes) AddBox(world, at, 0.5f, box, glass);
  Burst sparks;
  for (int i = 0; i < 40; ++i) sparks.particles.push_back({{0, 2.6f, 6}, 0.05f, {1, 1, 1, 1}, 0});
  eng::RenderList::Of(world).AddParticleSource(&sparks);

  Shoot();
  const eng::RenderStats& stats = Stats();
  EXPECT_EQ(stats.shadowDrawCalls, 1) << "every caster, whatever its mesh";
  EXPECT_EQ(stats.opaqueDrawCalls, 2) << "the lit floor, and every unlit item";
  EXPECT_EQ(stats.blendedDrawCalls, 1) << "three panes of glass";
  EXPECT_EQ(stats.particleDrawCalls, 1);
  EXPECT_EQ(stats.uiDrawCalls, 0);
  EXPECT_EQ(stats.drawCalls, 5);
  EXPECT_GT(stats.mergedBlocksMade, 0);
  const auto colorAt = [&](glm::vec3 rWorld) { return ScreenPixel(glm::vec2(camera->WorldToScreenPoint(rWorld))); };
  // Every item at its own place, in its own colour.
  for (const Placed& item : items) EXPECT_EQ(colorAt(item.at), item.color) << item.at.x << ", " << item.at.y;
  EXPECT_NE(colorAt({0, 1.8f, 8}), glm::ivec3(0, 255, 0)) << "nothing between the rows";
  for (const glm::vec3& at : panes) {
    const glm::ivec3 pane = colorAt(at);
    EXPECT_GT(pane.b, pane.r + 60) << "glass at " << at.x;
    EXPECT_GT(pane.b, pane.g + 60) << "glass at " << at.x;
  }

  // Moving and recolouring items changes their records only: no geometry is built again.
  const glm::vec3 from = items[12].at;
  items[12].at = {-2.0f, 1.8f, 8};
  items[12].object->GetTransform().SetLocalPosition(items[12].at);
  items[0].color = {255, 0, 255};
  items[0].object->GetComponent<eng::MeshRenderer>()->SharedMaterial()->baseColor = glm::vec4(1, 0, 1, 1);
  Shoot();
  eng::RenderList::Of(world).RemoveParticleSource(&sparks);
  EXPECT_EQ(Stats().mergedBlocksMade, 0);
  EXPECT_EQ(Stats().drawCalls, 5);
  for (const Placed& item : items) EXPECT_EQ(colorAt(item.at), item.color) << item.at.x << ", " << item.at.y;
  EXPECT_NE(colorAt(from), glm::ivec3(255, 255, 0)) << "the ball left its place";
}

// A UI laid out in screen pixels: the canvas's reference is the window, so a canvas unit is a pixel.
class UiDrawCalls : public RendererTest {
 public:
  void SetUp() override {
    RendererTest::SetUp();
    if (HasFatalFailure()) return;
    eng::SceneObject& holder = world.CreateObject("UI");
    canvas = &world.CreateObject("Canvas", &holder);
    canvas->AddComponent<eng::UiCanvas>().SetReferenceResolution({kWidth, kHeight});
  }

  // A widget centred at rCentre (pixels from the bottom-left) of rSize.
  eng::SceneObject& Widget(eng::SceneObject& rParent, glm::vec2 rCentre, glm::vec2 rSize) {
    eng::SceneObject& object = world.CreateObject("Widget", &rParent);
    auto& rect = object.AddComponent<eng::UiRect>();
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetSize(rSize);
    rect.SetAnchoredPosition(rCentre);
    return object;
  }
  eng::SceneObject& Image(eng::SceneObject& rParent, glm::vec2 rCentre, glm::vec2 rSize, glm::vec4 rColor) {
    eng::SceneObject& object = Widget(rParent, rCentre, rSize);
    object.AddComponent<eng::UiImage>().SetColor(rColor);
    return object;
  }
  // A label filling its parent's rect.
  void Label(eng::SceneObject& rParent, const std::string& rText, glm::vec4 rColor) {
    eng::SceneObject& label = world.CreateObject("Label", &rParent);
    auto& rect = label.AddComponent<eng::UiRect>();
    rect.SetAnchors({0, 0}, {1, 1});
    auto& text = label.AddComponent<eng::UiText>();
    text.SetText(rText);
    text.SetFontSize(28);
    text.SetColor(rColor);
  }

  eng::SceneObject* canvas = nullptr;
};

struct UiCase {
  const char* name;
  std::function<void(UiDrawCalls&)> build;
  int uiDrawCalls;
  // Where to look, pixels from the bottom-left, and what must be there (within a few levels).
  std::vector<std::pair<glm::vec2, glm::ivec3>> pixels;
};

TEST_F(UiDrawCalls, ImagesAndTextsShareCallsAsTheDrawingOrderAllows) {
  const glm::ivec3 kBlue(0, 0, 255), kOrange(255, 128, 0), kGreen(0, 255, 0), kBlack(0, 0, 0), kWhite(255, 255, 255);
  const std::vector<UiCase> cases = {
      {"a grid of buttons with labels: the backgrounds, then the labels",
       [](UiDrawCalls& rTest) {
         for (int i = 0; i < 6; ++i) {
           eng::SceneObject& button = rTest.Image(*rTest.canvas, {60.0f + 100.0f * static_cast<float>(i % 3), 60.0f + 100.0f * static_cast<float>(i / 3)},
                                                  {90, 60}, i % 2 == 0 ? glm::vec4(0, 0, 1, 1) : glm::vec4(1, 128.0f / 255.0f, 0, 1));
           rTest.Label(button, "OK", glm::vec4(1));
         }
       },
       2,
       {{{30, 40}, kBlue}, {{135, 40}, kOrange}, {{30, 140}, kOrange}, {{2, 2}, kBlack}}},
      {"a later sibling over a label stays on top of it",
       [](UiDrawCalls& rTest) {
         eng::SceneObject& button = rTest.Image(*rTest.canvas, {160, 120}, {240, 100}, glm::vec4(0, 0, 1, 1));
         rTest.Label(button, "WWWWWWWW", glm::vec4(1));
         rTest.Image(*rTest.canvas, {160, 120}, {120, 40}, glm::vec4(0, 1, 0, 1));
       },
       3,
       {{{160, 120}, kGreen}, {{110, 120}, kGreen}, {{50, 80}, kBlue}}},
      {"an image after a text it does not touch joins the first call",
       [](UiDrawCalls& rTest) {
         eng::SceneObject& button = rTest.Image(*rTest.canvas, {80, 120}, {140, 80}, glm::vec4(0, 0, 1, 1));
         rTest.Label(button, "MMMM", glm::vec4(1));
         rTest.Image(*rTest.canvas, {240, 120}, {100, 80}, glm::vec4(0, 1, 0, 1));
       },
       2,
       {{{240, 120}, kGreen}, {{20, 90}, kBlue}}},
      {"a scroll view's content is a call of its own and stays inside the view",
       [](UiDrawCalls& rTest) {
         eng::SceneObject& view = rTest.Image(*rTest.canvas, {160, 120}, {200, 100}, glm::vec4(1));
         auto& scroll = view.AddComponent<eng::UiScrollView>();
         eng::SceneObject& content = rTest.Image(view, {100, 50}, {600, 80}, glm::vec4(0, 1, 0, 1));
         scroll.SetContent(eng::UiRect::Of(content));
         rTest.Image(*rTest.canvas, {160, 30}, {300, 30}, glm::vec4(0, 0, 1, 1));
       },
       2,
       {{{160, 120}, kGreen}, {{65, 165}, kWhite}, {{30, 120}, kBlack}, {{300, 120}, kBlack}, {{160, 30}, kBlue}}},
  };
  for (const UiCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    for (const auto& child : canvas->Children()) world.Destroy(*child);
    world.RunFrame(eng::Time::kHeadlessFrame);
    entry.build(*this);
    Shoot();
    EXPECT_EQ(Stats().uiDrawCalls, entry.uiDrawCalls);
    for (const auto& [at, expected] : entry.pixels) {
      const glm::ivec3 seen = ScreenPixel(at);
      const glm::ivec3 off = glm::abs(seen - expected);
      EXPECT_LE(std::max({off.r, off.g, off.b}), 3) << "at " << at.x << ", " << at.y << ": " << seen.r << " " << seen.g << " " << seen.b;
    }
  }
}

}  // namespace
