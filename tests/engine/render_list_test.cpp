// The render list of a test scene, built headless: what is culled, how opaque draws group, the
// back-to-front order of blended objects and world sprites, particles last, shadow casters, and
// materials shared through documents.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets_fixture.h"
#include "engine/physics/physics.h"
#include "engine/anim/animation.h"
#include "engine/render_list/render_list.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/scene3d.h"
#include "engine/ui/ui_fields.h"

namespace {

using enginetest::AssetsTest;

// Hands the render list whatever a test puts into its two public fields. The list identifies a
// source by its address, so an instance must be removed from the list before it goes out of scope.
class TestParticles final : public eng::IParticleSource {
 public:
  std::span<const eng::ParticleDraw> Particles() const override { return particles; }
  const eng::Material* ParticleMaterial() const override { return nullptr; }
  bool ParticlesVisible() const override { return visible; }
  std::vector<eng::ParticleDraw> particles;
  bool visible = true;
};

// A camera at the origin looking along +z; a light; objects placed by name in a scene document.
class RenderListTest : public AssetsTest {
 protected:
  // The component types are registered before any document is built, because scenes refer to them
  // by type name. The material and sprite files are written here too, so they exist by the time
  // Load resolves their paths.
  RenderListTest() {
    eng::RegisterUiComponents();
    eng::RegisterPhysicsComponents();
    eng::RegisterSceneComponents();
    eng::RegisterAnimationComponents();
    world.SetScreenSize({400, 300});
    files.Write("Materials/Glass.json", R"({ "baseColor": [0.6, 0.8, 1.0, 0.4], "blend": "AlphaBlend" })");
    files.Write("Materials/Wood.json", R"({ "baseColor": "#A0703C" })");
    files.Write("Materials/Lace.json", R"({ "blend": "Cutout", "cutoff": 0.3, "doubleSided": true })");
    // The size is passed explicitly because the image contains zero bytes; building the string
    // from a bare pointer would stop at the first one.
    files.Write("Sprites/Bubble.png", std::string(reinterpret_cast<const char*>(kPng), sizeof(kPng)));
  }

  // Camera and Sun take root indices 0 and 1, so the first object a test passes is /roots/2, which
  // the expected error paths depend on. rRoots is spliced in after a comma: it must hold at least
  // one object, with commas between objects and none at the end.
  void Load(const std::string& rRoots) {
    files.Write("Scenes/Test.json", R"({ "roots": [
      { "name": "Camera", "components": [ { "type": "Camera", "fov": 60, "near": 0.1, "far": 100, "isMain": true } ] },
      { "name": "Sun", "transform": { "rot": [50, 30, 0] }, "components": [ { "type": "Light", "shadowDistance": 30 } ] },
      )" + rRoots + "] }");
    auto roots = store.BuildSceneDocument(world, "Scenes/Test");
    // A failed ASSERT returns from Load but not from the calling test, which then carries on
    // without the scene. The first logged error is printed to explain the failure.
    ASSERT_TRUE(roots.has_value()) << (Errors().empty() ? "" : Errors().front());
    for (auto& root : *roots) world.Attach(std::move(root));
    Frame();
  }

  // rMaterial is JSON placed inside the materials array, so a path must bring its own quotes,
  // while an inline material is passed as an object.
  static std::string Box(const std::string& rName, glm::vec3 rPos, const std::string& rMaterial) {
    return R"({ "name": ")" + rName + R"(", "transform": { "pos": [)" + std::to_string(rPos.x) + "," + std::to_string(rPos.y) + "," +
           std::to_string(rPos.z) + R"(] }, "components": [ { "type": "MeshHolder", "mesh": { "shape": "Box" } },
             { "type": "MeshRenderer", "materials": [)" + rMaterial + "] } ] }";
  }

  // This reads the objects through the items' pointers, so call it before any object in the list
  // is destroyed.
  std::vector<std::string> Names(const std::vector<eng::DrawItem>& rItems) const {
    std::vector<std::string> names;
    for (const eng::DrawItem& item : rItems) names.push_back(item.object->Name());
    return names;
  }

  // One frame is passed to successive Build calls, so a test can see both that old contents are
  // replaced and that storage is reused.
  eng::RenderFrame frame;
  // A 1 x 1 white PNG.
  static constexpr unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
                                           0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
                                           0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xff, 0xff, 0xff, 0x7f, 0x00, 0x09, 0xfb, 0x03, 0xfd,
                                           0x05, 0x43, 0x45, 0xca, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
};

TEST_F(RenderListTest, CullsWhatTheCameraCannotSeeAndKeepsWhatItCan) {
  // Behind has a negative z, FarLeft is 40 to the side at a depth of only 10, and BeyondFar at 150
  // lies past the far plane at 100.
  Load(Box("Ahead", {0, 0, 5}, R"("Materials/Wood")") + "," + Box("Behind", {0, 0, -5}, R"("Materials/Wood")") + "," +
       Box("FarLeft", {-40, 0, 10}, R"("Materials/Wood")") + "," + Box("BeyondFar", {0, 0, 150}, R"("Materials/Wood")") + "," +
       // Its centre is outside the view, but its edge reaches in: kept.
       Box("EdgeIn", {3.1f, 0, 5}, R"("Materials/Wood")") + "," +
       R"({ "name": "Hidden", "active": false, "components": [ { "type": "MeshHolder", "mesh": { "shape": "Box" } }, { "type": "MeshRenderer" } ] })");
  eng::RenderList::Of(world).Build(frame);
  ASSERT_TRUE(frame.hasCamera);
  std::vector<std::string> drawn = Names(frame.opaque);
  // Sorted by name because this test is about which objects remain, not about their drawing order.
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::string>{"Ahead", "EdgeIn"}));
  // Behind, FarLeft and BeyondFar count as culled. Hidden is inactive, so it is neither drawn nor
  // counted.
  EXPECT_EQ(frame.culled, 3);
  EXPECT_TRUE(frame.blended.empty());
}

TEST_F(RenderListTest, BlendedObjectsAndWorldSpritesGoBackToFrontAfterOpaqueOnesGroupedByMaterialAndMesh) {
  Load(Box("GlassNear", {0.5f, 0, 3}, R"("Materials/Glass")") + "," + Box("GlassFar", {-0.5f, 0, 9}, R"("Materials/Glass")") + "," +
       R"({ "name": "Bubble", "transform": { "pos": [0, 1, 6] }, "components": [ { "type": "SpriteRenderer", "sprite": "Sprites/Bubble", "size": [1, 1], "faceCamera": true } ] },)" +
       Box("WoodA", {1, 0, 8}, R"("Materials/Wood")") + "," + Box("LaceA", {-1, 0, 8}, R"("Materials/Lace")") + "," +
       Box("WoodB", {2, 0, 12}, R"("Materials/Wood")") + "," +
       R"({ "name": "Ball", "transform": { "pos": [0, -1, 7] }, "components": [ { "type": "MeshHolder", "mesh": { "shape": "Sphere" } }, { "type": "MeshRenderer", "materials": ["Materials/Wood"] } ] })");
  eng::RenderList::Of(world).Build(frame);
  // The depths are about 9, 6 and 3, while the document lists GlassNear, GlassFar, Bubble.
  // Matching the document order would therefore fail, and the sprite has to be sorted in among the
  // meshes.
  EXPECT_EQ(Names(frame.blended), (std::vector<std::string>{"GlassFar", "Bubble", "GlassNear"}));
  EXPECT_EQ(frame.blended[1].kind, eng::EDrawKind::Sprite);
  for (size_t i = 1; i < frame.blended.size(); ++i) EXPECT_GE(frame.blended[i - 1].depth, frame.blended[i].depth);

  // The two wood boxes share material and mesh and sit together; the cut-out lace comes last.
  const std::vector<std::string> opaque = Names(frame.opaque);
  ASSERT_EQ(opaque.size(), 4u);
  // LaceA stands between the two wood boxes in the document, so finding it last shows that
  // cut-outs are moved behind the plain opaque items.
  EXPECT_EQ(opaque.back(), "LaceA");
  const auto woodA = std::find(opaque.begin(), opaque.end(), "WoodA");
  ASSERT_NE(woodA, opaque.end());
  // Checks that WoodA has a neighbour before the next line dereferences it.
  ASSERT_NE(woodA + 1, opaque.end());
  EXPECT_EQ(*(woodA + 1), "WoodB");
  // With lace last among four items, indices 0 to 2 are WoodA, WoodB and Ball in some order, so
  // the first and the third must share the wood material.
  EXPECT_EQ(frame.opaque[0].material, frame.opaque[2].material) << "wood first (three of them), then lace";
}

// The runs and groups of a list: consecutive, covering every item once; a run's items share the mesh,
// a group's runs share everything the renderer sets once per call (for casters: whether and how they
// are cut out). Gives the run sizes group by group.
::testing::AssertionResult Partition(const std::vector<eng::DrawItem>& rItems, const std::vector<eng::DrawRun>& rRuns,
                                     const std::vector<eng::DrawGroup>& rGroups, std::vector<std::vector<uint32_t>>& rSizes,
                                     bool rCasters = false) {
  rSizes.clear();
  // These two cursors hold the item and the run that must come next. Comparing each start with
  // them catches gaps, overlaps and wrong order in one test.
  uint32_t nextItem = 0;
  uint32_t nextRun = 0;
  for (const eng::DrawGroup& group : rGroups) {
    // An empty group is refused here, before its first run is read to find the lead item.
    if (group.firstRun != nextRun || group.runCount == 0) return ::testing::AssertionFailure() << "a group starts at run " << group.firstRun;
    rSizes.emplace_back();
    // Items are compared with the group's first item rather than with their neighbour, so a whole
    // group is held to one set of render settings.
    const eng::DrawItem& lead = rItems[rRuns[group.firstRun].first];
    for (uint32_t r = group.firstRun; r < group.firstRun + group.runCount; ++r) {
      const eng::DrawRun& run = rRuns[r];
      if (run.first != nextItem || run.count == 0) return ::testing::AssertionFailure() << "a run starts at " << run.first << ", expected " << nextItem;
      for (uint32_t i = run.first; i < run.first + run.count; ++i) {
        const eng::DrawItem& item = rItems[i];
        // The mesh is compared within a run only. A group may hold several meshes, one run for
        // each stretch of items that share one.
        if (item.mesh != rItems[run.first].mesh || item.subMesh != rItems[run.first].subMesh) {
          return ::testing::AssertionFailure() << "item " << i << " has another mesh than its run";
        }
        const bool cutout = item.material->blend == eng::EBlendMode::Cutout;
        // Plain casters agree whatever their material, while cut-out casters must also share the
        // material itself. In the other lists depth offset, shadow receiving, blend mode and
        // specular must match. Base colour is not compared, which is why a blue box may join the
        // wood ones.
        const bool unlike = rCasters ? cutout != (lead.material->blend == eng::EBlendMode::Cutout) || (cutout && item.material != lead.material)
                                     : item.depthOffset != lead.depthOffset || item.receiveShadows != lead.receiveShadows ||
                                           item.material->blend != lead.material->blend || item.material->specular != lead.material->specular;
        if (unlike) {
          return ::testing::AssertionFailure() << "item " << i << " is drawn unlike its group";
        }
      }
      // Records the run's length under its group: a group with six boxes followed by two balls
      // gives {6, 2}.
      rSizes.back().push_back(run.count);
      nextItem = run.first + run.count;
    }
    nextRun = group.firstRun + group.runCount;
  }
  // The loops see only what the groups reach, so leftovers at the end show up here: with three
  // runs and groups covering two, nextRun stays at 2 and the check fails. An empty list with no
  // runs and no groups passes.
  if (nextRun != rRuns.size() || nextItem != rItems.size()) return ::testing::AssertionFailure() << "not every item is in a group";
  return ::testing::AssertionSuccess();
}

TEST_F(RenderListTest, ItemsGroupByWhatTheRendererSetsPerCallAndBlendedGroupsKeepBackToFront) {
  std::string roots;
  // Five boxes at x from -2 to 2, all 8 deep. They share mesh and material, so they can form a
  // single run.
  for (int i = 0; i < 5; ++i) roots += Box("Wood" + std::to_string(i), {-2.0f + static_cast<float>(i), 0, 8}, R"("Materials/Wood")") + ",";
  // Like Box, but with a sphere. rExtra goes inside the MeshRenderer after its materials, so
  // unless empty it must begin with a comma.
  const auto ball = [](const std::string& rName, glm::vec3 rPos, const std::string& rMaterial, const std::string& rExtra) {
    return R"({ "name": ")" + rName + R"(", "transform": { "pos": [)" + std::to_string(rPos.x) + "," + std::to_string(rPos.y) + "," +
           std::to_string(rPos.z) + R"(] }, "components": [ { "type": "MeshHolder", "mesh": { "shape": "Sphere" } },
             { "type": "MeshRenderer", "materials": [)" + rMaterial + "]" + rExtra + " } ] }";
  };
  roots += ball("BallA", {-1, 1.5f, 9}, R"("Materials/Wood")", "") + "," + ball("BallB", {1, 1.5f, 9}, R"("Materials/Wood")", "") + ",";
  // Another colour alone is no reason for a call of its own: it goes with the wood boxes.
  roots += Box("Blue", {-2, 1, 8}, R"({ "baseColor": "#3060C0" })") + ",";
  // Same mesh and look, but drawn with another offset, unshaded, or shinier: calls of their own.
  roots += ball("Lifted", {0, 1.5f, 9}, R"("Materials/Wood")", R"(, "depthOffset": -2)") + ",";
  roots += R"({ "name": "Unshaded", "transform": { "pos": [0, -1.5, 9] }, "components": [ { "type": "MeshHolder", "mesh": { "shape": "Box" } },
             { "type": "MeshRenderer", "materials": ["Materials/Wood"], "receiveShadows": false } ] },)";
  // The base colour repeats that of the wood material, so the specular value is what sets this box
  // apart.
  roots += Box("Shiny", {1, -1.5f, 9}, R"({ "baseColor": "#A0703C", "specular": 0.9 })") + ",";
  roots += Box("Lace", {2, -1.5f, 8}, R"("Materials/Lace")") + ",";
  // Back to front: GlassFar, GlassBall, Glow, then the two near boxes together.
  roots += Box("GlassFar", {0.5f, -1, 10}, R"("Materials/Glass")") + "," + ball("GlassBall", {-0.5f, -1, 7}, R"("Materials/Glass")", "") + "," +
           Box("Glow", {0, -1, 6}, R"({ "blend": "Additive" })") + "," + Box("GlassMid", {0.5f, -0.5f, 5}, R"("Materials/Glass")") + "," +
           Box("GlassNear", {-0.5f, -0.5f, 4}, R"("Materials/Glass")");
  Load(roots);
  eng::RenderList::Of(world).Build(frame);
  std::vector<std::vector<uint32_t>> sizes;

  // Five wood boxes, two balls, Blue, Lifted, Unshaded, Shiny and Lace make twelve.
  ASSERT_EQ(frame.opaque.size(), 12u);
  ASSERT_TRUE(Partition(frame.opaque, frame.opaqueRuns, frame.opaqueGroups, sizes));
  EXPECT_EQ(frame.opaque.back().object->Name(), "Lace") << "cut-outs last";
  // Checked before the sorting below, while the last entry still belongs to the lace.
  EXPECT_EQ(sizes.back(), (std::vector<uint32_t>{1}));
  // The order of runs within a group and of groups within the list is left open, so both levels
  // are sorted before comparing. {2, 6} is the two plain balls and the six boxes, five wood and
  // one blue; the four single entries are Lifted, Unshaded, Shiny and Lace.
  for (std::vector<uint32_t>& group : sizes) std::sort(group.begin(), group.end());
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::vector<uint32_t>>{{1}, {1}, {1}, {1}, {2, 6}}))
      << "wood and blue boxes, then the balls; the lifted ball, the unshaded and the shiny box, the lace";

  // The depths are 10, 7, 6, 5 and 4.
  EXPECT_EQ(Names(frame.blended), (std::vector<std::string>{"GlassFar", "GlassBall", "Glow", "GlassMid", "GlassNear"}));
  ASSERT_TRUE(Partition(frame.blended, frame.blendedRuns, frame.blendedGroups, sizes));
  // GlassFar and GlassBall share a look but not a mesh, giving one group of two runs, {1, 1}. Glow
  // blends additively and ends that group. GlassMid and GlassNear then form one run of two; they
  // cannot join GlassFar, though all three are glass boxes, because Glow has to be drawn between
  // them.
  EXPECT_EQ(sizes, (std::vector<std::vector<uint32_t>>{{1, 1}, {1}, {2}})) << "only neighbours in back-to-front order share a call";

  // Casters: all the plain ones together whatever their looks, by mesh; the cut-out lace by itself.
  ASSERT_EQ(frame.shadowCasters.size(), 12u);
  // The last argument switches Partition to the caster rules, under which offset, shadow receiving
  // and specular no longer separate items.
  ASSERT_TRUE(Partition(frame.shadowCasters, frame.casterRuns, frame.casterGroups, sizes, true));
  EXPECT_EQ(frame.shadowCasters.back().object->Name(), "Lace");
  // The groups are not sorted this time: the plain casters must come first and the cut-out one
  // last.
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes.back(), (std::vector<uint32_t>{1}));
  std::sort(sizes.front().begin(), sizes.front().end());
  // The balls are BallA, BallB and Lifted. The boxes are the five wood ones, Blue, Unshaded and
  // Shiny, so three objects that needed their own colour call are merged here.
  EXPECT_EQ(sizes.front(), (std::vector<uint32_t>{3, 8})) << "three balls, eight boxes";
}

TEST_F(RenderListTest, MaterialsOfOnePathAreSharedAndChangesReachEveryRendererUnlessOneTookItsOwn) {
  Load(Box("A", {0, 0, 5}, R"("Materials/Wood")") + "," + Box("B", {1, 0, 5}, R"("Materials/Wood")") + "," +
       Box("Inline", {2, 0, 5}, R"({ "baseColor": "#FF0000", "unlit": true })"));
  auto& a = *world.FindObject("A")->GetComponent<eng::MeshRenderer>();
  auto& b = *world.FindObject("B")->GetComponent<eng::MeshRenderer>();
  // Compares addresses, not values: both renderers must hold the very same material for the
  // recolouring below to reach B through A.
  ASSERT_EQ(a.SharedMaterial().get(), b.SharedMaterial().get());
  a.SharedMaterial()->baseColor = glm::vec4(0, 0, 1, 1);  // a skin recolours the shop
  EXPECT_EQ(b.MaterialFor(0)->baseColor, glm::vec4(0, 0, 1, 1));
  // Asking for a material of its own detaches B from the shared one. The yellow written next must
  // not show on A, which keeps the blue set above.
  eng::Material& own = b.GetMaterial();
  own.baseColor = glm::vec4(1, 1, 0, 1);
  EXPECT_EQ(a.MaterialFor(0)->baseColor, glm::vec4(0, 0, 1, 1));
  // From now on B draws with this very object, so later edits through the reference take effect on
  // B alone.
  EXPECT_EQ(b.MaterialFor(0), &own);
  const auto& inline_ = *world.FindObject("Inline")->GetComponent<eng::MeshRenderer>();
  EXPECT_TRUE(inline_.MaterialFor(0)->unlit);
  // Six hex digits carry no alpha, and the material comes out with an alpha of 1.
  EXPECT_EQ(inline_.MaterialFor(0)->baseColor, glm::vec4(1, 0, 0, 1));
}

TEST_F(RenderListTest, ParticlesComeOnePerVisibleSourceInTheOrderAdded) {
  Load(Box("Ahead", {0, 0, 5}, R"("Materials/Wood")"));
  TestParticles burst;
  // Two particles, so the batch size checked below cannot be confused with the number of batches.
  burst.particles = {{{0, 0, 4}, 0.2f, {1, 1, 1, 1}, 0.0f}, {{0.2f, 0, 4}, 0.2f, {1, 1, 1, 1}, 0.0f}};
  TestParticles hidden;
  // The hidden source has particles and the empty one is visible, so each is left out for a
  // different reason.
  hidden.particles = burst.particles;
  hidden.visible = false;
  TestParticles empty;
  eng::RenderList& list = eng::RenderList::Of(world);
  list.AddParticleSource(&burst);
  list.AddParticleSource(&hidden);
  list.AddParticleSource(&empty);
  list.Build(frame);
  ASSERT_EQ(frame.particles.size(), 1u);
  EXPECT_EQ(frame.particles[0].source, &burst);
  EXPECT_EQ(frame.particles[0].particles.size(), 2u);
  // The sources are locals, while the world and its list live on in the fixture after the test
  // body ends. Removing them keeps the list from holding pointers to destroyed objects.
  list.RemoveParticleSource(&burst);
  list.RemoveParticleSource(&hidden);
  list.RemoveParticleSource(&empty);
  list.Build(frame);
  EXPECT_TRUE(frame.particles.empty());
}

// A particle system of a document is a particle source while it is active: one batch with its
// material, gone when it is deactivated or destroyed.
TEST_F(RenderListTest, ParticleSystemsAreSourcesWhileActive) {
  // The burst at time 0 gives its twelve particles in the frame that Load runs. A lifetime of 5
  // keeps them alive, and a speed of 0 keeps them where the object stands.
  Load(R"({ "name": "Sparks", "transform": { "pos": [0, 0, 4] }, "components": [ { "type": "ParticleSystem",
       "bursts": [ { "time": 0, "count": 12 } ], "lifetime": 5, "speed": 0,
       "material": { "baseColor": "#FFD54A", "blend": "Additive" } } ] })");
  eng::RenderList& list = eng::RenderList::Of(world);
  eng::SceneObject& sparks = *world.FindObject("Sparks");
  list.Build(frame);
  ASSERT_EQ(frame.particles.size(), 1u);
  EXPECT_EQ(frame.particles[0].particles.size(), 12u);
  // A source may have no material, as TestParticles shows, so the pointer is checked before it is
  // read.
  ASSERT_NE(frame.particles[0].material, nullptr);
  EXPECT_EQ(frame.particles[0].material->blend, eng::EBlendMode::Additive);
  EXPECT_NEAR(glm::distance(frame.particles[0].particles[0].position, glm::vec3(0, 0, 4)), 0.0f, 1e-4f);

  sparks.SetActive(false);
  list.Build(frame);
  EXPECT_TRUE(frame.particles.empty());
  // Deactivating takes the source off the list at once, with no Frame in between. The steps after
  // this one run a Frame before they count.
  EXPECT_EQ(list.ParticleSourceCount(), 0);
  sparks.SetActive(true);
  Frame();
  EXPECT_EQ(list.ParticleSourceCount(), 1);
  // The sparks reference must not be used after this.
  world.Destroy(sparks);
  Frame();
  EXPECT_EQ(list.ParticleSourceCount(), 0);
}

TEST_F(RenderListTest, ShadowCastersIncludeOpaqueThingsOutOfViewThatShadeTheViewButNotBlendedOnesOrOptedOut) {
  // The pillar stands behind the camera, between the sun and the floor in view: it casts into the view.
  Load(R"({ "name": "Floor", "transform": { "pos": [0, -1, 8] }, "components": [ { "type": "MeshHolder", "mesh": { "shape": "Plane", "size": [20, 0, 20] } }, { "type": "MeshRenderer" } ] },)" +
       Box("Pillar", {-3, 2, -2}, R"("Materials/Wood")") + "," + Box("Glass", {0, 0, 5}, R"("Materials/Glass")") + "," +
       R"({ "name": "Ghost", "transform": { "pos": [1, 0, 5] }, "components": [ { "type": "MeshHolder", "mesh": { "shape": "Box" } }, { "type": "MeshRenderer", "castShadows": false } ] },)" +
       Box("FarAway", {500, 0, 500}, R"("Materials/Wood")"));
  eng::RenderList::Of(world).Build(frame);
  ASSERT_TRUE(frame.light.present);
  ASSERT_TRUE(frame.light.shadows);
  // Each missing object is ruled out for its own reason: Glass is blended, Ghost has castShadows
  // off, and FarAway is too distant to shade anything in view.
  std::vector<std::string> casters = Names(frame.shadowCasters);
  std::sort(casters.begin(), casters.end());
  EXPECT_EQ(casters, (std::vector<std::string>{"Floor", "Pillar"}));
  const std::vector<std::string> drawn = Names(frame.opaque);
  // Pillar is in the caster list but not in the opaque one, so casters cannot simply be picked
  // from what the camera sees.
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Pillar"), 0) << "the pillar itself is out of view";
  // Every point of the visible floor lies inside the shadow map.
  for (glm::vec3 point : {glm::vec3(0, -1, 1), glm::vec3(5, -1, 10), glm::vec3(-5, -1, 15)}) {
    // Dividing by w gives normalised coordinates, where the shadow map covers -1 to 1 in x and y.
    // The farthest point, (-5, -1, 15), is about 15.8 from the camera, well within the light's
    // shadowDistance of 30.
    const glm::vec4 clip = frame.light.shadowViewProjection * glm::vec4(point, 1.0f);
    EXPECT_LE(std::abs(clip.x / clip.w), 1.0f);
    EXPECT_LE(std::abs(clip.y / clip.w), 1.0f);
    EXPECT_LE(std::abs(clip.z / clip.w), 1.0f);
  }
}

TEST_F(RenderListTest, ASteadySceneBuildsWithoutGrowingAndADeadRendererLeavesTheList) {
  Load(Box("A", {0, 0, 5}, R"("Materials/Wood")") + "," + Box("B", {1, 0, 5}, R"("Materials/Glass")"));
  eng::RenderList& list = eng::RenderList::Of(world);
  EXPECT_EQ(list.MeshRendererCount(), 2);
  list.Build(frame);
  // The address of the vector's storage is kept to compare after the second Build. A vector that
  // is cleared and refilled within its capacity keeps its storage, whereas a freshly built one
  // would normally have another address.
  const eng::DrawItem* opaqueData = frame.opaque.data();
  list.Build(frame);
  EXPECT_EQ(frame.opaque.data(), opaqueData);
  world.Destroy(*world.FindObject("A"));
  // The renderer count is read after a Frame, which gives the destruction time to take effect.
  Frame();
  EXPECT_EQ(list.MeshRendererCount(), 1);
  list.Build(frame);
  EXPECT_TRUE(frame.opaque.empty());
  // B is made of glass, so once A is gone the opaque list is empty and B remains in the blended
  // one.
  EXPECT_EQ(frame.blended.size(), 1u);
}

TEST_F(RenderListTest, WithoutACameraThereIsNothingToDrawButTheClearColour) {
  // Load is not called here, so the world has no camera. Build must still succeed and fill in the
  // clear colour a default Camera has.
  eng::RenderList::Of(world).Build(frame);
  EXPECT_FALSE(frame.hasCamera);
  EXPECT_TRUE(frame.opaque.empty());
  EXPECT_EQ(frame.clearColor, eng::Camera{}.clearColor);
}

TEST_F(RenderListTest, AMissingMaterialOrTextureIsOneErrorLineAndThePlaceholder) {
  // The material file itself is valid and only its texture is missing, which makes it a different
  // failure from A's, whose material file does not exist.
  files.Write("Materials/Patterned.json", R"({ "texture": "Textures/Gone" })");
  Load(Box("A", {0, 0, 5}, R"("Materials/Nowhere")") + "," + Box("B", {1, 0, 5}, R"("Materials/Patterned")"));
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  // The path leads to A: root 2 after Camera and Sun, component 1 after the MeshHolder, and the
  // first material.
  EXPECT_EQ(errors[0], "assets/Scenes/Test.json: /roots/2/components/1/materials/0: cannot load 'Materials/Nowhere': assets/Materials/Nowhere.json: "
                       "no such material; drawn as the magenta placeholder");
  // A missing texture is reported against the material file that names it, not against the scene
  // that uses the material.
  EXPECT_EQ(errors[1], "assets/Materials/Patterned.json: /texture: cannot load 'Textures/Gone': assets/Textures/Gone.png: no such sprite; drawn as "
                       "the magenta placeholder");
  // A gets the placeholder material itself, so pointers are compared. For B the check is on the
  // texture within its material.
  EXPECT_EQ(world.FindObject("A")->GetComponent<eng::MeshRenderer>()->MaterialFor(0), eng::PlaceholderMaterial().get());
  EXPECT_EQ(world.FindObject("B")->GetComponent<eng::MeshRenderer>()->MaterialFor(0)->texture, eng::PlaceholderTexture());
}

}  // namespace
