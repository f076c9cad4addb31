// ClothRoll: a rolled piece of cloth on the work surface. It owns a flat grid sheet (the layout of
// ClothMeshCreate: rows along +z, row 0 the fixed end, the last row the free end), shows it curled
// into a spiral, unrolls it step by step when the play controller spreads it, lets the cloth
// simulation settle the flat sheet, and rolls it back up when the controller shrinks it.
//
// On its object it needs: a mesh holder (the sheet; a ClothMeshCreate there builds it), a mesh
// collider (the shape the controller's pick ray meets), and the three simulation parts (body,
// renderer, collider), which all start disabled. At first activation the roll reads the sheet,
// checks it (at least length + 1 rows of width + 1 vertices) and shows it rolled by length - 1
// segments; a sheet that fails the check is reported once, named, and the roll stays inert
// (Problem() says why; the controller refuses the level). A document whose rolls lie above one another
// in a circle (HigherClothes: a lists b, b lists a), or whose sheet has more vertices than the cloth
// solver takes, is refused as it is read, at the place it is written.
//
// Timings (game time): a spread shows the counts length - 2 .. 0 one per 0.02 s, waits 0.1 s, then
// simulates the flat sheet for 0.3 s before the mesh collider takes the settled shape and the
// simulation collider makes it an obstacle for sheets spread later; a roll-back shows the counts
// 1 .. length one per 0.02 s and waits 0.1 s. Each sequence ends by telling the play controller.
// The mesh collider changes only at the end of a spread and of a roll-back.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "cloth_gameplay/cloth_spiral.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/sequence.h"

namespace eng {
class ClothBody;
class ClothCollider;
class ClothRenderer;
class MeshCollider;
class MeshHolder;
}  // namespace eng

class ClothRoll final : public eng::Component {
 public:
  static constexpr float kStepSeconds = 0.02f;
  static constexpr float kBeforeSettleSeconds = 0.1f;
  static constexpr float kSettleSeconds = 0.3f;
  static constexpr float kAfterShrinkSeconds = 0.1f;

  int length = 30;  // segments along the rolling direction; the sheet needs length + 1 rows; >= 0
  int width = 20;   // cells across; every row has width + 1 vertices; >= 0
  std::vector<eng::Ref<ClothRoll>> HigherClothes;  // the rolls that lie above this one
  bool isOpen = false;  // from the start of a spread until the start of a roll-back

  // Whether this roll lists rOther among the rolls above it.
  bool ListsAbove(const ClothRoll* rOther) const;

  // Rebuilds the spiral for the current count from the flat sheet and writes it to the displayed
  // mesh; the mesh collider keeps its shape.
  void UpdateRoll();
  // Called by the play controller, which has set the play state first.
  void Spread();
  void Shrink();

  int SpiralCount() const { return mSpiralCount; }
  void SetSpiralCount(int rCount) { mSpiralCount = rCount; }
  float SpiralAngle() const { return mSpiralAngle; }
  float SpiralCoefficient() const { return mSpiralCoefficient; }
  const std::vector<glm::vec3>& OriginalVertices() const { return mOriVertices; }
  // Whether a spread or roll-back sequence is under way.
  bool IsMoving() const { return mMoving; }

  // Empty once the roll has checked its parts and sheet at first activation and found them whole;
  // otherwise the reason (already logged). "not started" before the first activation.
  const std::string& Problem() const { return mProblem; }
  bool IsUsable() const { return mStarted && mProblem.empty(); }

  eng::ClothBody* SimBody() const;
  eng::ClothRenderer* SimRenderer() const;
  eng::ClothCollider* SimCollider() const;
  eng::MeshCollider* PickCollider() const;

 protected:
  void OnFirstActive() override;

 private:
  eng::Sequence SlowSpread();
  eng::Sequence SlowShrink();
  // Why the parts or the sheet cannot serve, or empty.
  std::string FindProblem() const;
  // The mesh collider takes the displayed mesh as it is now.
  void RefreshPickShape();

  eng::Ref<eng::MeshHolder> mMF;
  eng::Ref<eng::MeshCollider> mMC;
  eng::Ref<eng::ClothBody> mSimCloth;
  eng::Ref<eng::ClothRenderer> mSimClothRenderer;
  eng::Ref<eng::ClothCollider> mSimCollider;
  std::vector<glm::vec3> mOriVertices;
  std::vector<glm::vec3> mCurVertices;
  ClothSpiral mSpiral;
  int mSpiralCount = 0;
  float mSpiralAngle = 120.0f;       // degrees; fixed
  float mSpiralCoefficient = 3.0f;   // degrees per segment index; fixed
  bool mMoving = false;
  bool mStarted = false;
  std::string mProblem = "not started";
};
