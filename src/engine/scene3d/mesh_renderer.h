// The mesh renderer: draws its object's mesh holder (mesh_holder.h) with one material per sub-mesh
// (the last one repeats for sub-meshes past the list; with none, the model's materials of the mesh,
// else the plain default). Materials are shared (material.h): SharedMaterial(i) is the one many
// renderers may hold; GetMaterial(i) gives this renderer an instance of its own the first time (a copy
// of the shared one) and answers it from then on, so changing it touches nobody else.
// It draws while `enabled`, its object is active in the hierarchy and a drawable mesh is held; it
// casts and receives shadows unless told not to; `depthOffset` pushes it behind coplanar surfaces in
// depth (stacked cloth sheets, a label on a box) by that many depth steps.
// The renderer registers with its World's render list while it lives.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/scene3d/material.h"

namespace eng {

class MeshHolder;
class RenderList;

class MeshRenderer final : public Component {
 public:
  bool enabled = true;
  bool castShadows = true;
  bool receiveShadows = true;
  float depthOffset = 0.0f;

  ~MeshRenderer() override;

  int MaterialCount() const { return static_cast<int>(mMaterials.size()); }
  std::shared_ptr<Material> SharedMaterial(int rIndex = 0) const;
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> rMaterials);
  void SetSharedMaterial(std::shared_ptr<Material> rMaterial) { SetSharedMaterials({std::move(rMaterial)}); }
  // This renderer's own instance of material rIndex (made on first call; the list grows to hold it).
  Material& GetMaterial(int rIndex = 0);

  // What sub-mesh rSubMesh is drawn with; never null.
  const Material* MaterialFor(int rSubMesh) const;
  // The holder on the same object, or nullptr.
  MeshHolder* Holder() const;

  // For the field table's clone: shares the shared materials, copies instances of its own.
  void CopyMaterialsFrom(const MeshRenderer& rFrom);

 protected:
  void OnCreated() override;

 private:
  struct Slot {
    std::shared_ptr<Material> material;
    bool own = false;
  };
  std::vector<Slot> mMaterials;
  mutable Ref<MeshHolder> mHolder;
  RenderList* mList = nullptr;
};

}  // namespace eng
