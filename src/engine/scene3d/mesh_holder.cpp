/*
 * Switches a holder between a shared mesh and an instance of its own, so that edits made through
 * one holder stay with it.
 */
#include "engine/scene3d/mesh_holder.h"

#include "engine/scene_object.h"

namespace eng {

void MeshHolder::SetSharedMesh(std::shared_ptr<const Mesh> rMesh) {
  mShared = std::move(rMesh);
  // With the instance gone, DrawnMesh falls through to the new shared mesh.
  mOwn.reset();
  mPlaceholder = false;
}

Mesh& MeshHolder::GetMesh() {
  if (mOwn == nullptr) mOwn = mShared != nullptr ? std::make_shared<Mesh>(*mShared) : std::make_shared<Mesh>(Owner().Name());
  return *mOwn;
}

void MeshHolder::CopyFrom(const MeshHolder& rFrom) {
  mShared = rFrom.mShared;
  mOwn = rFrom.mOwn != nullptr ? std::make_shared<Mesh>(*rFrom.mOwn) : nullptr;
  mModelMaterials = rFrom.mModelMaterials;
  mPlaceholder = rFrom.mPlaceholder;
}

}  // namespace eng
