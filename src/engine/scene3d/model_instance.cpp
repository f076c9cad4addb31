/*
 * Fills its object once with the nodes of its model, or with a placeholder box when the model is
 * missing.
 */
#include "engine/scene3d/model_instance.h"

#include "engine/scene3d/mesh_holder.h"
#include "engine/scene3d/mesh_renderer.h"
#include "engine/scene3d/mesh_shapes.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {

void ModelInstance::OnCreated() {
  if (mNodesBuilt) return;
  mNodesBuilt = true;
  if (mModel != nullptr) {
    mModel->BuildNodes(GetWorld(), Owner());
  } else if (mMissing) {
    SceneObject& marker = GetWorld().CreateObject("(missing model)", &Owner());
    auto& holder = marker.AddComponent<MeshHolder>();
    holder.SetSharedMesh(MakeSharedMesh(MeshShape{}));
    // This must come after SetSharedMesh, which clears the placeholder flag.
    holder.SetPlaceholder(true);
    marker.AddComponent<MeshRenderer>();
  }
}

}  // namespace eng
