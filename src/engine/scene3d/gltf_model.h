// Models from glTF 2.0 files (.gltf with its .bin buffers, or one .glb), as modelling tools export
// them: meshes (one Mesh per glTF mesh, one sub-mesh per primitive, each with its material), materials,
// the node tree of the default scene, and the node animations as animation clips.
// A model is an asset of the resources store (kind "model"); its resources path keeps the file's
// extension, as a model comes in either of two file types: "Models/Client.glb". Buffers and images the
// file names must lie in the asset folder (the store's path rules; data: URIs and the .glb's own
// chunk work too); images are PNGs, loaded as the store's sprites.
// Space: glTF is right-handed (+y up, a model's front towards +z); ours is left-handed, so x is
// mirrored on the way in (positions, normals, rotations, triangle winding), and texture v is turned
// to count from the image's bottom, as every other uv of the engine does. glTF base colours are
// linear and become sRGB-authored colours. Node paths, the curves' paths of the clips, are from the
// model's root: a root node's name, "Body/ArmL" below it; unnamed nodes are "Node<index>".
// Clips key translation, rotation and scale; LINEAR and STEP keys load as they are, CUBICSPLINE keys
// as linear keys through their values; morph weights are skipped. A clip never loops unless the
// animator says so. A model is immutable once loaded, except its materials, which are shared.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"

namespace eng {

class ResourcesStore;
class SceneObject;
class World;

// The largest model file read, and the largest buffer file it names: a million triangles of
// positions, normals, uvs and indices is about 60 MB, far past any model a phone game draws.
constexpr uint64_t kMaxModelFileBytes = uint64_t{64} << 20;

class GltfModel {
 public:
  struct MeshEntry {
    std::string name;
    std::shared_ptr<const Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;  // one per sub-mesh
  };
  struct Node {
    std::string name;
    std::string path;  // from the model's root
    int parent = -1;   // index into Nodes(), -1 for a root
    std::vector<int> children;
    int mesh = -1;     // index into Meshes()
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };

  const std::string& Path() const { return mPath; }
  std::span<const MeshEntry> Meshes() const { return mMeshes; }
  std::span<const std::shared_ptr<Material>> Materials() const { return mMaterials; }
  // Every node of the default scene, parents before their children.
  std::span<const Node> Nodes() const { return mNodes; }
  std::span<const int> Roots() const { return mRoots; }
  std::span<const AnimationClip> Clips() const { return mClips; }

  const MeshEntry* FindMesh(std::string_view rName) const;
  std::shared_ptr<Material> FindMaterial(std::string_view rName) const;
  const AnimationClip* FindClip(std::string_view rName) const;

  // Builds the model's node tree as live objects under rParent, one child per root node; nodes with a
  // mesh get a mesh holder and a mesh renderer with the model's materials.
  void BuildNodes(World& rWorld, SceneObject& rParent) const;

  // Reads a model from the bytes of a .gltf or .glb file. rFolder is the resources folder of the file
  // ("Models" for "Models/Client.glb"), for the files it names. nullptr, with the reason, when it does
  // not parse or breaks the format (an index past its vertices, an accessor past its buffer).
  static std::shared_ptr<const GltfModel> Read(std::span<const uint8_t> rBytes, std::string rPath, ResourcesStore* rStore,
                                               std::string& rError);

 private:
  friend class GltfConverter;
  std::string mPath;
  std::vector<MeshEntry> mMeshes;
  std::vector<std::shared_ptr<Material>> mMaterials;
  std::vector<Node> mNodes;
  std::vector<int> mRoots;
  std::vector<AnimationClip> mClips;
};

// Registers the "model" asset kind; RegisterSceneComponents calls it.
void RegisterModelAssets();

}  // namespace eng
