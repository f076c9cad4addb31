// The mesh holder: the component that gives its object a mesh to draw and to collide with.
// It holds the shared mesh (a built-in shape, a model's mesh, or one given in code), which every holder
// made from the same asset shares and nobody edits. The first time code asks for the holder's mesh
// (GetMesh), the holder makes an instance of its own, a copy of the shared mesh (or an empty mesh when
// it has none), and answers that instance from then on: rolls made from one sheet asset bend their own
// copies and never disturb each other. DrawnMesh is what renderers and colliders see: the instance when
// there is one, else the shared mesh.
// Cloning a holder (a template instance) shares its shared mesh and copies an instance of its own, so
// the clone owns a separate instance too.
// In documents: "mesh": {"shape": "Box", "size": [1, 1, 1]} (mesh_shapes.h) or "mesh": "Models/Shop.glb#Counter"
// (a model's mesh by name; without "#name" the model's first mesh). A model that cannot be loaded or
// has no such mesh is logged once and drawn as a magenta box.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"

namespace eng {

class MeshHolder final : public Component {
 public:
  const std::shared_ptr<const Mesh>& SharedMesh() const { return mShared; }
  // Replaces the shared mesh and drops an instance of its own.
  void SetSharedMesh(std::shared_ptr<const Mesh> rMesh);
  // This holder's own instance, made on the first call (see above).
  Mesh& GetMesh();
  bool HasOwnMesh() const { return mOwn != nullptr; }
  const Mesh* DrawnMesh() const { return mOwn != nullptr ? mOwn.get() : mShared.get(); }

  // The materials the mesh's model gives its sub-meshes (empty for shapes and code meshes); a renderer
  // without materials of its own uses them.
  std::span<const std::shared_ptr<Material>> ModelMaterials() const { return mModelMaterials; }
  void SetModelMaterials(std::vector<std::shared_ptr<Material>> rMaterials) { mModelMaterials = std::move(rMaterials); }

  // Set when the document's mesh could not be loaded: the mesh is a box and draws magenta.
  bool IsPlaceholder() const { return mPlaceholder; }
  void SetPlaceholder(bool rPlaceholder) { mPlaceholder = rPlaceholder; }

  // For the field table's clone: copies what rFrom holds, with an instance of its own copied too.
  void CopyFrom(const MeshHolder& rFrom);

 private:
  std::shared_ptr<const Mesh> mShared;
  std::shared_ptr<Mesh> mOwn;
  std::vector<std::shared_ptr<Material>> mModelMaterials;
  bool mPlaceholder = false;
};

}  // namespace eng
