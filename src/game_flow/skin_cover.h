// SkinCover: lays the selected skin's table cover (skin_data.h) over its object's mesh. The level
// rig's work surface gets one from the LevelManager; the shop counter's cloth carries one in its
// scene. When it first becomes active, and whenever the saved selection changes later (a skin picked
// in the store while the shop shows behind it), its MeshRenderer draws with the cover's material,
// shared with every other surface in that cover, and its own copy of the mesh gets texture
// coordinates laid flat on each face: the cover's tile repeats every `tile` metres along the face,
// whatever the surface's size, so a big table and a narrow runner show the same weave.
// It needs a MeshHolder and a MeshRenderer on its object (one error line naming the object, then it
// does nothing); a skin table that cannot be loaded has said so itself, and the surface keeps the
// look its document gave it. Reads the selection from GameData; main thread only.
#pragma once

#include <climits>

#include <glm/glm.hpp>

#include "engine/component.h"

namespace eng {
class Mesh;
}

class SkinCover final : public eng::Component {
 public:
  static constexpr float kDefaultTile = 0.6f;

  float tile = kDefaultTile;  // metres of surface per repeat of the cover's tile; above 0

  // The index of the skin shown, or -1 before one is.
  int ShownSkin() const { return mShown; }
  // Dresses the surface in the saved selection's cover now.
  void Apply();

  // Texture coordinates of rMesh laid flat: each vertex takes the two coordinates of its position
  // (times rScale, the object's scale) across the axis its normal points most along, over rTile.
  static void LayFlat(eng::Mesh& rMesh, float rTile, glm::vec3 rScale);

 protected:
  void OnFirstActive() override;
  void OnFrame() override;

 private:
  int mShown = -1;
  int mSeenSelection = INT_MIN;  // the saved selection when the cover was last chosen
  bool mLaid = false;            // the mesh copy has its flat coordinates
  bool mReported = false;
};

// Registers SkinCover for asset documents (part of RegisterGameFlowComponents).
void RegisterSkinCover();
