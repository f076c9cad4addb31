// Field tables of the 3D scene's components. Structure errors (a wrong type, an unknown key, a
// negative size) fail the document as everywhere; content a renderer draws that cannot be loaded (a
// missing model, texture or material file) is logged once at its place and drawn magenta instead.
#include <optional>
#include <string>

#include "engine/assets/component_registry.h"
#include "engine/assets/resources_store.h"
#include "engine/scene3d/content_errors.h"
#include "engine/scene3d/scene3d.h"

namespace eng {
namespace {

using Problem = std::optional<std::string>;

// A float read, checked, then set; copied as it is.
template <class T>
void CheckedFloat(ComponentTypeBuilder<T>& rBuilder, std::string rName, float T::*rMember, Problem (*rCheck)(float)) {
  // The number lands in a local first, so a failed read or check leaves the member as it was. The
  // lambdas capture the member pointer and the check by value, so neither refers back to this
  // call's parameters.
  rBuilder.Custom(
      std::move(rName),
      [rMember, rCheck](T& rComponent, const Json& rValue, FieldReader& rReader) {
        float value = 0.0f;
        if (!FieldCodec<float>::Read(rValue, value, rReader)) return false;
        if (Problem problem = rCheck(value)) return rReader.Fail(*problem);
        rComponent.*rMember = value;
        return true;
      },
      [rMember](const T& rFrom, T& rTo, const CloneMap&) { rTo.*rMember = rFrom.*rMember; });
}

Problem NotNegative(float rValue) {
  // Written as a negated comparison so that NaN fails too: every ordering test on NaN is false,
  // and a plain `rValue < 0` would let it in. Zero and infinity pass.
  if (!(rValue >= 0.0f)) return "must not be negative, got " + std::to_string(rValue);
  return std::nullopt;
}
Problem Positive(float rValue) {
  // Zero fails here, and so does NaN, for the same reason as in NotNegative.
  if (!(rValue > 0.0f)) return "must be greater than 0, got " + std::to_string(rValue);
  return std::nullopt;
}
Problem UnitRange(float rValue) {
  // Both ends are allowed: 0 and 1 pass, 1.01 fails.
  if (!(rValue >= 0.0f && rValue <= 1.0f)) return "must lie in 0..1, got " + std::to_string(rValue);
  return std::nullopt;
}
Problem Finite(float rValue) {
  if (!std::isfinite(rValue)) return std::string("must be a finite number");
  return std::nullopt;
}

// A resources path of an asset of kind T, or nullptr after reporting why it could not be loaded.
template <class T>
std::shared_ptr<const T> LoadContent(const std::string& rPath, FieldReader& rReader) {
  // The load reports into a scratch reader because an error on rReader would fail the whole
  // document. Only the reason is carried over, as missing content. Callers must have checked that
  // Store() is not null, and a failed load must leave an error in scratch, since both are
  // dereferenced here.
  FieldReader scratch(rReader.File(), rReader.Store());
  std::shared_ptr<const void> loaded;
  if (!rReader.Store()->LoadAssetForField(std::type_index(typeid(T)), rPath, loaded, scratch)) {
    scene3d::ReportMissingContent(rReader, scratch.Error()->reason);
    return nullptr;
  }
  // The store hands back an untyped pointer. The cast holds only because the type asked for above
  // is the same T; change one and the other must follow.
  return std::static_pointer_cast<const T>(loaded);
}

// Takes null (no mesh), an object (a built-in shape) or a string (a mesh of a model). False is
// returned for errors in the document's structure alone; a model or mesh that cannot be found
// still returns true, with a placeholder in the holder.
bool ReadMesh(MeshHolder& rHolder, const Json& rValue, FieldReader& rReader) {
  if (rValue.is_null()) {
    rHolder.SetSharedMesh(nullptr);
    return true;
  }
  if (rValue.is_object()) {
    MeshShape shape;
    // The record is filled through an untyped pointer, so the type index has to name the type of
    // `shape`.
    if (!codec::ReadRecord(rValue, std::type_index(typeid(MeshShape)), &shape, rReader)) return false;
    // Checked before the mesh is made, so a shape that is refused never reaches MakeSharedMesh.
    if (Problem problem = CheckMeshShape(shape)) return rReader.Fail(*problem);
    rHolder.SetSharedMesh(MakeSharedMesh(shape));
    return true;
  }
  if (!rValue.is_string()) return rReader.Fail("expected a shape object or a model's mesh (\"Models/Shop.glb#Counter\"), got " + std::string(JsonKindName(rValue)));
  // LoadContent dereferences the store, so this test has to come before it.
  if (rReader.Store() == nullptr) return rReader.Fail("models cannot be loaded here");
  const std::string& path = rValue.get_ref<const std::string&>();
  // "Models/Shop.glb#Counter" gives 15: the model is the first 15 characters and the mesh name
  // starts at 16. Without a '#' this is npos, and substr(0, npos) is the whole path.
  const size_t hash = path.find('#');
  // Stands in for a mesh that could not be found: the default shape, flagged as a placeholder. It
  // returns true so that reading the document goes on.
  const auto placeholder = [&rHolder] {
    rHolder.SetSharedMesh(MakeSharedMesh(MeshShape{}));
    rHolder.SetPlaceholder(true);
    return true;
  };
  std::shared_ptr<const GltfModel> model = LoadContent<GltfModel>(path.substr(0, hash), rReader);
  if (model == nullptr) return placeholder();
  const GltfModel::MeshEntry* entry = nullptr;
  // A path without '#' means the model's first mesh. A model with no meshes leaves `entry` null
  // and ends in the placeholder below, as an unknown name does.
  if (hash == std::string::npos) {
    if (!model->Meshes().empty()) entry = &model->Meshes().front();
  } else {
    entry = model->FindMesh(path.substr(hash + 1));
  }
  if (entry == nullptr) {
    scene3d::ReportMissingContent(rReader, "model '" + path.substr(0, hash) + "' has no mesh" + (hash == std::string::npos ? std::string() : " '" + path.substr(hash + 1) + "'"));
    return placeholder();
  }
  // `entry` points into the model, so the local `model` pointer must stay alive until both the
  // mesh and its materials are handed over.
  rHolder.SetSharedMesh(entry->mesh);
  rHolder.SetModelMaterials(entry->materials);
  return true;
}

bool ReadMaterials(MeshRenderer& rRenderer, const Json& rValue, FieldReader& rReader) {
  if (!rValue.is_array()) return rReader.Fail("expected an array of materials, got " + std::string(JsonKindName(rValue)));
  // Collected in a local list and set only when every entry has been read: if the third of four
  // fails, the renderer keeps the list it had.
  std::vector<std::shared_ptr<Material>> materials;
  for (size_t i = 0; i < rValue.size(); ++i) {
    // Kept in a named variable so that the index stays entered until the end of the iteration; a
    // temporary would leave it at once.
    auto scope = rReader.Enter(i);
    std::shared_ptr<Material> material;
    if (!ReadMaterialField(rValue[i], material, rReader)) return false;
    materials.push_back(std::move(material));
  }
  rRenderer.SetSharedMaterials(std::move(materials));
  return true;
}

void RegisterShapes() {
  // These strings are the spellings documents use, so renaming one breaks the documents that
  // contain it.
  RegisterEnum<EMeshShape>("EMeshShape", {{"Box", EMeshShape::Box},
                                          {"Plane", EMeshShape::Plane},
                                          {"Quad", EMeshShape::Quad},
                                          {"Sphere", EMeshShape::Sphere},
                                          {"Cylinder", EMeshShape::Cylinder},
                                          {"Capsule", EMeshShape::Capsule},
                                          {"Cone", EMeshShape::Cone},
                                          {"RoundedBox", EMeshShape::RoundedBox}});
  // Required() follows "shape" alone; the other four fields may be left out.
  RegisterRecord<MeshShape>("MeshShape")
      .Field("shape", &MeshShape::shape)
      .Required()
      .Field("size", &MeshShape::size)
      .Field("radius", &MeshShape::radius)
      .Field("height", &MeshShape::height)
      .Field("segments", &MeshShape::segments);
}

}  // namespace

// Registers the asset kinds and the shape record that the field readers look up by type, then the
// components. A Custom field pairs a reader with a copier for clones, so state that a new reader
// sets must also be covered by a copier, or clones will lack it.
void RegisterSceneComponents() {
  RegisterMaterialAssets();
  RegisterModelAssets();
  RegisterShapes();

  // ReadMesh can set the mesh, the placeholder flag and the model's materials, so the copier takes
  // over the whole holder instead of the mesh pointer alone.
  RegisterComponent<MeshHolder>("MeshHolder")
      .Custom("mesh", &ReadMesh, [](const MeshHolder& rFrom, MeshHolder& rTo, const CloneMap&) { rTo.CopyFrom(rFrom); });

  auto renderer = RegisterComponent<MeshRenderer>("MeshRenderer");
  renderer.Field("enabled", &MeshRenderer::enabled)
      .Field("castShadows", &MeshRenderer::castShadows)
      .Field("receiveShadows", &MeshRenderer::receiveShadows)
      .Custom("materials", &ReadMaterials, [](const MeshRenderer& rFrom, MeshRenderer& rTo, const CloneMap&) { rTo.CopyMaterialsFrom(rFrom); })
      .Custom(
          "material",
          [](MeshRenderer& rRenderer, const Json& rValue, FieldReader& rReader) {
            std::shared_ptr<Material> material;
            // The same reader as for one entry of "materials", so both fields accept the same
            // forms of a material.
            if (!ReadMaterialField(rValue, material, rReader)) return false;
            rRenderer.SetSharedMaterial(std::move(material));
            return true;
          },
          // "materials" carries the copy of the whole list.
          [](const MeshRenderer&, MeshRenderer&, const CloneMap&) {});
  // A negative offset is allowed; only NaN and the infinities are refused.
  CheckedFloat<MeshRenderer>(renderer, "depthOffset", &MeshRenderer::depthOffset, Finite);

  auto sprite = RegisterComponent<SpriteRenderer>("SpriteRenderer");
  sprite.Field("enabled", &SpriteRenderer::enabled)
      .Field("color", &SpriteRenderer::color, kColor)
      .Field("faceCamera", &SpriteRenderer::faceCamera)
      .Custom(
          "sprite",
          [](SpriteRenderer& rSprite, const Json& rValue, FieldReader& rReader) {
            // Null is a deliberate "no sprite" and draws nothing, unlike a path that fails to
            // load, which ends in the placeholder.
            if (rValue.is_null()) {
              rSprite.SetSprite(nullptr);
              return true;
            }
            if (!rValue.is_string()) return rReader.Fail("expected a resources path of a sprite, got " + std::string(JsonKindName(rValue)));
            if (rReader.Store() == nullptr) return rReader.Fail("sprites cannot be loaded here");
            std::shared_ptr<const Sprite> loaded = LoadContent<Sprite>(rValue.get_ref<const std::string&>(), rReader);
            if (loaded == nullptr) {
              // The placeholder is stored as an ordinary sprite, so the copier below needs no
              // separate flag to pass it on to clones.
              rSprite.SetSpriteMissing();
            } else {
              rSprite.SetSprite(std::move(loaded));
            }
            return true;
          },
          [](const SpriteRenderer& rFrom, SpriteRenderer& rTo, const CloneMap&) { rTo.SetSprite(rFrom.GetSprite()); })
      .Custom(
          "size",
          [](SpriteRenderer& rSprite, const Json& rValue, FieldReader& rReader) {
            glm::vec2 size(0.0f);
            if (!FieldCodec<glm::vec2>::Read(rValue, size, rReader)) return false;
            // Zero is valid and makes WorldSize fall back to the sprite's pixels. The negated test
            // also refuses NaN.
            if (!(size.x >= 0.0f && size.y >= 0.0f)) return rReader.Fail("size must not be negative");
            rSprite.size = size;
            return true;
          },
          [](const SpriteRenderer& rFrom, SpriteRenderer& rTo, const CloneMap&) { rTo.size = rFrom.size; });
  // WorldSize divides by this, hence no zero.
  CheckedFloat<SpriteRenderer>(sprite, "pixelsPerUnit", &SpriteRenderer::pixelsPerUnit, Positive);

  auto light = RegisterComponent<DirectionalLight>("Light");
  light.Field("enabled", &DirectionalLight::enabled)
      .Field("color", &DirectionalLight::color, kColor)
      .Field("ambient", &DirectionalLight::ambient, kColor)
      .Field("shadows", &DirectionalLight::shadows)
      .Field("softShadows", &DirectionalLight::softShadows);
  // Zero is allowed here, but not for the shadow distance below.
  CheckedFloat<DirectionalLight>(light, "intensity", &DirectionalLight::intensity, NotNegative);
  CheckedFloat<DirectionalLight>(light, "shadowStrength", &DirectionalLight::shadowStrength, UnitRange);
  CheckedFloat<DirectionalLight>(light, "shadowDistance", &DirectionalLight::shadowDistance, Positive);

  RegisterComponent<ModelInstance>("Model")
      .Custom(
          "model",
          [](ModelInstance& rInstance, const Json& rValue, FieldReader& rReader) {
            // Null is refused here, unlike for "mesh" and "sprite": a Model has to name its file.
            if (!rValue.is_string()) return rReader.Fail("expected a resources path of a model, got " + std::string(JsonKindName(rValue)));
            if (rReader.Store() == nullptr) return rReader.Fail("models cannot be loaded here");
            std::shared_ptr<const GltfModel> model = LoadContent<GltfModel>(rValue.get_ref<const std::string&>(), rReader);
            // A failed load is still a successful read: the instance is flagged and its model set
            // to null, while the document goes on.
            if (model == nullptr) rInstance.SetMissing();
            rInstance.SetModel(std::move(model));
            return true;
          },
          [](const ModelInstance& rFrom, ModelInstance& rTo, const CloneMap&) {
            rTo.SetModel(rFrom.Model());
            // The cloned object already has the child nodes, so without this flag the copy would
            // build a second set.
            rTo.SetNodesBuilt(rFrom.NodesBuilt());
            // SetMissing can only raise the flag, never clear it, so it is called just when the
            // source has it.
            if (rFrom.IsMissing()) rTo.SetMissing();
          });
}

}  // namespace eng
