// A placed model: the component that puts a glTF model's node tree (gltf_model.h) under its object
// when it is created, one child per root node, with mesh holders and mesh renderers where the nodes
// have meshes; the clips' paths then name those children from this object, so an animator on it can
// play the model's clips. The nodes are built once: a live copy of a placed model (a clone of an
// object that has them) carries them and does not build them again.
// In documents: { "type": "Model", "model": "Models/Client.glb" }. A model that cannot be loaded is
// logged once and shows as a magenta box.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/scene3d/gltf_model.h"

namespace eng {

class ModelInstance final : public Component {
 public:
  const std::shared_ptr<const GltfModel>& Model() const { return mModel; }
  void SetModel(std::shared_ptr<const GltfModel> rModel) { mModel = std::move(rModel); }
  bool NodesBuilt() const { return mNodesBuilt; }
  void SetNodesBuilt(bool rBuilt) { mNodesBuilt = rBuilt; }
  void SetMissing() { mMissing = true; }
  bool IsMissing() const { return mMissing; }

 protected:
  void OnCreated() override;

 private:
  std::shared_ptr<const GltfModel> mModel;
  bool mNodesBuilt = false;
  bool mMissing = false;
};

}  // namespace eng
