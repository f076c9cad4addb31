// The 3D scene: meshes and the mesh holder, built-in shapes, models from glTF files, materials, mesh
// renderers, world sprites and the directional light (with the scene's ambient colour). Include this
// header for the whole module; the render list (render_list/render_list.h) gathers what they draw.
// RegisterSceneComponents registers for documents:
//   "MeshHolder"      mesh: {"shape": "Box", "size": [x, y, z], "radius", "height", "segments"} or "Models/X.glb#Mesh"
//   "MeshRenderer"    materials: [path | "Models/X.glb#Material" | {material fields}], castShadows,
//                     receiveShadows, depthOffset, enabled
//   "SpriteRenderer"  sprite, color, size, pixelsPerUnit, faceCamera, enabled
//   "Light"           color, intensity, ambient, shadows, softShadows, shadowStrength, shadowDistance, enabled
//   "Model"           model: "Models/X.glb"
// and the asset kinds "material" (<assets>/Materials/Denim.json for "Materials/Denim") and "model".
#pragma once

#include "engine/scene3d/gltf_model.h"
#include "engine/scene3d/light.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_holder.h"
#include "engine/scene3d/mesh_renderer.h"
#include "engine/scene3d/mesh_shapes.h"
#include "engine/scene3d/model_instance.h"
#include "engine/scene3d/sprite_renderer.h"

namespace eng {

void RegisterSceneComponents();

}  // namespace eng
