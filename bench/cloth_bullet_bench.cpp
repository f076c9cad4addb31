// The peer: Bullet's soft body settling the same sheet as BM_ClothSettle (cloth_scene.h): the same
// particles and masses, the same links (row and column edges, both diagonals, skip-one bends), on the
// same supports, with 5, 10 and 20 constraint passes per 0.02 s step, measured with the same counters.
// Bullet's soft bodies collide with convex rigid shapes only (not with triangle meshes), so the work
// surface and the two flat spread sheets are boxes whose tops lie where our meshes put the cloth (a
// box's top at the sheet's top face, the soft body's margin half a thickness). Bullet is linked into
// this benchmark only, never into the game.
#include <benchmark/benchmark.h>

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "cloth_scene.h"

namespace clothbench {
namespace {

// Our damping of 1/s over one 0.02 s step, and our kinetic friction.
constexpr btScalar kDampingPerStep = 0.02f;
constexpr btScalar kFriction = 0.45f;
// Bullet's link stiffness is a share of the error removed per pass: the edges and diagonals take it
// all, the bends half (ours are soft, by compliance).
constexpr btScalar kBendStiffness = 0.5f;

class BulletSheet {
 public:
  BulletSheet(const SceneSetup& rScene, int rPasses) : mWorld(&mDispatcher, &mBroadphase, &mSolver, &mConfig) {
    const btVector3 gravity(0.0f, -9.81f, 0.0f);
    mWorld.setGravity(gravity);
    btSoftBodyWorldInfo& info = mWorld.getWorldInfo();
    info.m_gravity = gravity;
    info.m_sparsesdf.Initialize();

    AddBox({0.0f, -0.5f, 0.0f}, {20.0f, 0.5f, 20.0f});
    for (const FlatSheet& sheet : SpreadSheets(rScene)) {
      // The sheet's slab spans its mid-surface plus and minus half a thickness.
      const glm::vec3 c = sheet.corner;
      AddBox({c.x + 0.5f * sheet.sizeX, c.y, c.z + 0.5f * sheet.sizeZ},
             {0.5f * sheet.sizeX, 0.5f * kThickness, 0.5f * sheet.sizeZ});
    }

    const glm::mat4 start = SheetStart(rScene);
    for (const glm::vec3& p : RestLocal(rScene)) {
      const glm::vec3 world(start * glm::vec4(p, 1.0f));
      mStart.emplace_back(world.x, world.y, world.z);
    }
    const std::vector<btScalar> masses(mStart.size(), kParticleMass);
    mSheet = std::make_unique<btSoftBody>(&info, static_cast<int>(mStart.size()), mStart.data(), masses.data());
    btSoftBody::Material* firm = mSheet->appendMaterial();
    firm->m_kLST = 1.0f;
    btSoftBody::Material* soft = mSheet->appendMaterial();
    soft->m_kLST = kBendStiffness;
    for (const Link& link : SheetLinks(rScene.rows, rScene.columns)) {
      mSheet->appendLink(link.a, link.b, link.bend ? soft : firm);
    }
    mSheet->m_cfg.piterations = rPasses;
    mSheet->m_cfg.kDP = kDampingPerStep;
    mSheet->m_cfg.kDF = kFriction;
    mSheet->getCollisionShape()->setMargin(0.5f * kThickness);
    mWorld.addSoftBody(mSheet.get());
  }

  ~BulletSheet() {
    mWorld.removeSoftBody(mSheet.get());
    for (auto& body : mBodies) mWorld.removeRigidBody(body.get());
  }

  BulletSheet(const BulletSheet&) = delete;
  BulletSheet& operator=(const BulletSheet&) = delete;

  void Reset() {
    for (int i = 0; i < mSheet->m_nodes.size(); ++i) {
      btSoftBody::Node& node = mSheet->m_nodes[i];
      node.m_x = node.m_q = mStart[static_cast<size_t>(i)];
      node.m_v.setZero();
      node.m_f.setZero();
    }
  }

  void Step() { mWorld.stepSimulation(kStep, 0, kStep); }

  std::vector<glm::vec3> Positions() const {
    std::vector<glm::vec3> positions;
    for (int i = 0; i < mSheet->m_nodes.size(); ++i) {
      const btVector3& x = mSheet->m_nodes[i].m_x;
      positions.emplace_back(x.x(), x.y(), x.z());
    }
    return positions;
  }

 private:
  void AddBox(const glm::vec3& rCentre, const glm::vec3& rHalfSize) {
    auto shape = std::make_unique<btBoxShape>(btVector3(rHalfSize.x, rHalfSize.y, rHalfSize.z));
    shape->setMargin(0.25f * std::min(rHalfSize.y, 0.004f));
    btTransform place;
    place.setIdentity();
    place.setOrigin(btVector3(rCentre.x, rCentre.y, rCentre.z));
    auto motion = std::make_unique<btDefaultMotionState>(place);
    auto body = std::make_unique<btRigidBody>(0.0f, motion.get(), shape.get());
    body->setFriction(1.0f);
    mWorld.addRigidBody(body.get());
    mShapes.push_back(std::move(shape));
    mMotions.push_back(std::move(motion));
    mBodies.push_back(std::move(body));
  }

  btSoftBodyRigidBodyCollisionConfiguration mConfig;
  btCollisionDispatcher mDispatcher{&mConfig};
  btDbvtBroadphase mBroadphase;
  btSequentialImpulseConstraintSolver mSolver;
  btSoftRigidDynamicsWorld mWorld;
  std::vector<std::unique_ptr<btCollisionShape>> mShapes;
  std::vector<std::unique_ptr<btMotionState>> mMotions;
  std::vector<std::unique_ptr<btRigidBody>> mBodies;
  std::vector<btVector3> mStart;
  std::unique_ptr<btSoftBody> mSheet;
};

// Args: two spread sheets (0 or 1), constraint passes per step.
void BM_BulletSettle(benchmark::State& rState) {
  SceneSetup scene;
  scene.support = rState.range(0) == 0 ? ESupport::Surface : ESupport::TwoSheets;
  BulletSheet sheet(scene, static_cast<int>(rState.range(1)));
  const auto settle = [&] {
    sheet.Reset();
    for (int s = 0; s < kSettleSteps; ++s) sheet.Step();
  };
  settle();
  for (auto _ : rState) settle();
  rState.counters["step_time"] =
      benchmark::Counter(kSettleSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

  sheet.Reset();
  for (int s = 0; s + 1 < kSettleSteps; ++s) sheet.Step();
  const std::vector<glm::vec3> beforeLast = sheet.Positions();
  sheet.Step();
  ReportQuality(rState, QualityMeter(scene).Measure(beforeLast, sheet.Positions()));
}
BENCHMARK(BM_BulletSettle)
    ->ArgNames({"two_sheets", "passes"})
    ->ArgsProduct({{0, 1}, {5, 10, 20}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace clothbench
