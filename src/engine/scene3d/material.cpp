// Material records, the material asset kind and the material field of documents.
#include "engine/scene3d/material.h"

#include <fstream>
#include <iterator>

#include "engine/assets/asset_files.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/resources_store.h"
#include "engine/scene3d/content_errors.h"
#include "engine/scene3d/gltf_model.h"

namespace eng {
namespace {

// A texture field: a missing or broken PNG is reported and shows the placeholder.
bool ReadTexture(Material& rMaterial, const Json& rValue, FieldReader& rReader) {
  // Null clears the texture, leaving the base colour alone; it is a valid value, not missing
  // content.
  if (rValue.is_null()) {
    rMaterial.texture.reset();
    return true;
  }
  if (!rValue.is_string()) return rReader.Fail("expected a resources path of a texture, got " + std::string(JsonKindName(rValue)));
  if (rReader.Store() == nullptr) return rReader.Fail("textures cannot be loaded here");
  // The load reports into a reader of its own, so a missing PNG puts no error in rReader and the
  // remaining fields of the material are still read.
  FieldReader scratch(rReader.File(), rReader.Store());
  std::shared_ptr<const void> loaded;
  if (!rReader.Store()->LoadAssetForField(std::type_index(typeid(Sprite)), rValue.get_ref<const std::string&>(), loaded, scratch)) {
    scene3d::ReportMissingContent(rReader, scratch.Error()->reason);
    rMaterial.texture = PlaceholderTexture();
    return true;
  }
  rMaterial.texture = std::static_pointer_cast<const Sprite>(loaded);
  return true;
}

// Parsing and record reading share one reader, so whichever step fails leaves its reason there.
// The error is dereferenced unchecked below, so both must record one whenever they fail.
std::shared_ptr<const Material> LoadMaterialFile(const AssetSource& rSource, std::string& rError) {
  FieldReader reader(rSource.displayName, rSource.store);
  std::optional<Json> document = assetfiles::ParseFile(rSource.file, reader);
  auto material = std::make_shared<Material>();
  // Set before the record is read, so a "name" field in the file replaces the path.
  material->name = rSource.path;
  if (document && codec::ReadRecord(*document, std::type_index(typeid(Material)), material.get(), reader)) return material;
  const AssetError& error = *reader.Error();
  rError = error.place.empty() ? error.reason : error.place + ": " + error.reason;
  return nullptr;
}

// Unlit and double-sided, so neither light nor viewing side can hide it. Colour and texture
// multiply, and 1 x 1, 0 x 0, 1 x 1 is still magenta.
std::shared_ptr<Material> MakePlaceholder() {
  auto material = std::make_shared<Material>();
  material->name = "(placeholder)";
  material->baseColor = glm::vec4(1.0f, 0.0f, 1.0f, 1.0f);
  material->texture = PlaceholderTexture();
  material->unlit = true;
  material->doubleSided = true;
  return material;
}

}  // namespace

const std::shared_ptr<Material>& PlaceholderMaterial() {
  // Built on the first call and shared from then on: changing the returned material changes it for
  // every holder.
  static const std::shared_ptr<Material> sMaterial = MakePlaceholder();
  return sMaterial;
}

const std::shared_ptr<const Sprite>& PlaceholderTexture() {
  // Four bytes a texel, so 2 x 2 texels need exactly 16 bytes.
  static const std::shared_ptr<const Sprite> sTexture =
      std::make_shared<const Sprite>("(placeholder)", 2, 2, std::vector<uint8_t>{255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255});
  return sTexture;
}

const std::shared_ptr<Material>& DefaultMaterial() {
  // Only the name is set; the look comes from the initialisers in Material, so changing those
  // changes this material too.
  static const std::shared_ptr<Material> sMaterial = [] {
    auto material = std::make_shared<Material>();
    material->name = "(default)";
    return material;
  }();
  return sMaterial;
}

// Picks the form by JSON kind: null, inline object, then string. False means a malformed value or
// no store; content that fails to load still returns true, with the placeholder in rOut.
bool ReadMaterialField(const Json& rValue, std::shared_ptr<Material>& rOut, FieldReader& rReader) {
  if (rValue.is_null()) {
    rOut.reset();
    return true;
  }
  if (rValue.is_object()) {
    // Filled aside and moved over only on success, so a failed read leaves rOut as it was. Errors
    // go straight to rReader, since the object is part of the document itself.
    auto material = std::make_shared<Material>();
    if (!codec::ReadRecord(rValue, std::type_index(typeid(Material)), material.get(), rReader)) return false;
    rOut = std::move(material);
    return true;
  }
  if (!rValue.is_string()) {
    return rReader.Fail("expected a resources path of a material or an object of material fields, got " + std::string(JsonKindName(rValue)));
  }
  if (rReader.Store() == nullptr) return rReader.Fail("materials cannot be loaded here");
  const std::string& path = rValue.get_ref<const std::string&>();
  FieldReader scratch(rReader.File(), rReader.Store());
  // The first '#' splits the path: in "Models/Shop.glb#Wood" it is at 15, giving "Models/Shop.glb"
  // and, from 16, "Wood". A material name may therefore contain '#', a model path may not.
  if (const size_t hash = path.find('#'); hash != std::string::npos) {
    std::shared_ptr<const void> loaded;
    if (!rReader.Store()->LoadAssetForField(std::type_index(typeid(GltfModel)), path.substr(0, hash), loaded, scratch)) {
      scene3d::ReportMissingContent(rReader, scratch.Error()->reason);
      rOut = PlaceholderMaterial();
      return true;
    }
    const auto model = std::static_pointer_cast<const GltfModel>(loaded);
    rOut = model->FindMaterial(path.substr(hash + 1));
    // The model loaded but lacks the name. Null would read as a field left empty, so the
    // placeholder takes its place.
    if (rOut == nullptr) {
      scene3d::ReportMissingContent(rReader, "model '" + path.substr(0, hash) + "' has no material '" + path.substr(hash + 1) + "'");
      rOut = PlaceholderMaterial();
    }
    return true;
  }
  std::shared_ptr<const void> loaded;
  if (!rReader.Store()->LoadAssetForField(std::type_index(typeid(Material)), path, loaded, scratch)) {
    scene3d::ReportMissingContent(rReader, scratch.Error()->reason);
    rOut = PlaceholderMaterial();
    return true;
  }
  // The store hands every asset out as const, since most kinds never change; materials are the one
  // kind meant to be changed in place by everyone who holds them (see the header).
  rOut = std::const_pointer_cast<Material>(std::static_pointer_cast<const Material>(loaded));
  return true;
}

// Material files and inline objects are both read through the record registered here, so a field
// added to it works in both. Cloning copies the texture pointer, not the sprite.
void RegisterMaterialAssets() {
  RegisterEnum<EBlendMode>("EBlendMode", {{"Opaque", EBlendMode::Opaque},
                                          {"AlphaBlend", EBlendMode::AlphaBlend},
                                          {"Cutout", EBlendMode::Cutout},
                                          {"Additive", EBlendMode::Additive}});
  RegisterRecord<Material>("Material")
      .Field("name", &Material::name)
      .Field("baseColor", &Material::baseColor, kColor)
      .Custom("texture", &ReadTexture, [](const Material& rFrom, Material& rTo, const CloneMap&) { rTo.texture = rFrom.texture; })
      .Field("doubleSided", &Material::doubleSided)
      .Field("blend", &Material::blend)
      .Custom(
          "cutoff",
          [](Material& rMaterial, const Json& rValue, FieldReader& rReader) {
            float value = 0.0f;
            if (!FieldCodec<float>::Read(rValue, value, rReader)) return false;
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too. 0 and 1 pass; 1.5 fails with "got 1.500000", and the material keeps its earlier
            // cutoff.
            if (!(value >= 0.0f && value <= 1.0f)) return rReader.Fail("cutoff must lie in 0..1, got " + std::to_string(value));
            rMaterial.cutoff = value;
            return true;
          },
          [](const Material& rFrom, Material& rTo, const CloneMap&) { rTo.cutoff = rFrom.cutoff; })
      .Field("unlit", &Material::unlit)
      .Custom(
          "specular",
          [](Material& rMaterial, const Json& rValue, FieldReader& rReader) {
            float value = 0.0f;
            if (!FieldCodec<float>::Read(rValue, value, rReader)) return false;
            // The same check as for cutoff: the bounds are included, NaN is refused, and the
            // member changes only after the value has passed.
            if (!(value >= 0.0f && value <= 1.0f)) return rReader.Fail("specular must lie in 0..1, got " + std::to_string(value));
            rMaterial.specular = value;
            return true;
          },
          [](const Material& rFrom, Material& rTo, const CloneMap&) { rTo.specular = rFrom.specular; });
  RegisterAssetKind<Material>("material", ".json", LoadMaterialFile);
}

}  // namespace eng
