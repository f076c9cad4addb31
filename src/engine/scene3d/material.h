// Materials of 3D drawing: a base colour (authored in sRGB like every colour of the game; alpha is the
// opacity), an optional texture (a PNG through the resources store, multiplied with the colour),
// double-sided drawing (cloth), how it blends (opaque, alpha-blended, cut out below an alpha cutoff,
// or added to what lies behind: glows), an unlit flag (the colour as it is, no light or shadow) and the
// strength of the highlight that lets cloth folds read.
// A material is shared: renderers that name the same resources path ("Materials/Denim", the file
// <assets>/Materials/Denim.json, an object of the fields below) hold the same Material, and a change
// made at run time (a skin recolouring the shop) shows on all of them from the next frame. A renderer
// that needs a change of its own asks for its own instance (MeshRenderer::GetMaterial).
// Content that cannot be loaded (a missing texture, a file that does not parse) is logged once with
// the file, the place and the reason and drawn in the placeholder magenta; it never stops a scene.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/assets/field_reader.h"
#include "engine/ui/ui_sprite.h"

namespace eng {

enum class EBlendMode { Opaque, AlphaBlend, Cutout, Additive };

class Material {
 public:
  std::string name;
  glm::vec4 baseColor{1.0f};
  std::shared_ptr<const Sprite> texture;  // none: the base colour alone
  bool doubleSided = false;
  EBlendMode blend = EBlendMode::Opaque;
  float cutoff = 0.5f;      // Cutout: texels whose alpha is below are not drawn
  bool unlit = false;
  float specular = 0.2f;    // 0..1, strength of the soft highlight

  // Drawn after the opaque ones, back to front, without writing depth.
  bool IsBlended() const { return blend == EBlendMode::AlphaBlend || blend == EBlendMode::Additive; }
};

// The magenta that marks content that failed to load: one shared material and a 2 x 2 texture.
const std::shared_ptr<Material>& PlaceholderMaterial();
const std::shared_ptr<const Sprite>& PlaceholderTexture();
// The material of renderers that name none: plain white, lit.
const std::shared_ptr<Material>& DefaultMaterial();

// A material field of a document: a resources path of a material file, a model's material
// ("Models/Shop.glb#Wood"), or an inline object of material fields (a material of the document,
// shared by every instance made from it). A path that cannot be loaded logs one error line at the
// field's place and gives the placeholder; a malformed value (a number, an unknown field) fails the read.
bool ReadMaterialField(const Json& rValue, std::shared_ptr<Material>& rOut, FieldReader& rReader);

// Registers the material record and the "material" asset kind (.json files); RegisterSceneComponents
// calls it.
void RegisterMaterialAssets();

}  // namespace eng
