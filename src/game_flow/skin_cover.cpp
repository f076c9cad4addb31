#include "game_flow/skin_cover.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/component_registry.h"
#include "engine/log.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_holder.h"
#include "engine/scene3d/mesh_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "game_flow/game_data.h"
#include "game_flow/skin_data.h"

void SkinCover::LayFlat(eng::Mesh& rMesh, float rTile, glm::vec3 rScale) {
  const std::span<const glm::vec3> positions = rMesh.Positions();
  const std::span<const glm::vec3> normals = rMesh.Normals();
  std::vector<glm::vec2> uvs(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    const glm::vec3 normal = i < normals.size() ? glm::abs(normals[i]) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 p = positions[i] * rScale / rTile;
    // Face up (the table's top): x across, z along, as the camera looks down the table.
    if (normal.y >= normal.x && normal.y >= normal.z) {
      uvs[i] = {p.x, p.z};
    } else if (normal.z >= normal.x) {
      uvs[i] = {p.x, p.y};  // facing the camera or away: the drape of a cloth over an edge
    } else {
      uvs[i] = {p.z, p.y};
    }
  }
  rMesh.SetUvs(uvs);
}

void SkinCover::OnFirstActive() {
  if (mShown < 0) Apply();  // the LevelManager may have dressed it already
}

void SkinCover::OnFrame() {
  // The selection changes in the store, while the shop is on screen behind it; a read is a lookup in
  // memory (the preferences store serves every read from what it loaded).
  if (GameData::Store() == nullptr) return;
  const int selected = GameData::CurSelectSkinIndex();
  if (selected != mSeenSelection) Apply();
}

void SkinCover::Apply() {
  mSeenSelection = GameData::Store() != nullptr ? GameData::CurSelectSkinIndex() : 0;
  eng::MeshHolder* holder = Owner().GetComponent<eng::MeshHolder>();
  eng::MeshRenderer* renderer = Owner().GetComponent<eng::MeshRenderer>();
  if (holder == nullptr || renderer == nullptr) {
    if (!mReported) {
      mReported = true;
      eng::Log::Error("SkinCover on '" + Owner().Path() + "': needs a MeshHolder and a MeshRenderer on its object to lay the cover on",
                      &Owner());
    }
    return;
  }
  const std::optional<SkinLook> look = SelectedSkinLook();
  if (!look || look->material == nullptr) return;
  if (!mLaid) {
    LayFlat(holder->GetMesh(), tile, GetTransform().LossyScale());
    mLaid = true;
  }
  renderer->SetSharedMaterial(look->material);
  mShown = look->index;
}

void RegisterSkinCover() {
  eng::RegisterComponent<SkinCover>("SkinCover")
      .Custom(
          "tile",
          [](SkinCover& rCover, const eng::Json& rValue, eng::FieldReader& rReader) {
            float value = 0.0f;
            if (!eng::FieldCodec<float>::Read(rValue, value, rReader)) return false;
            if (!(value > 0.0f) || !std::isfinite(value)) {
              return rReader.Fail("tile must be a length above 0 (metres per repeat of the cover), got " + std::to_string(value));
            }
            rCover.tile = value;
            return true;
          },
          [](const SkinCover& rFrom, SkinCover& rTo, const eng::CloneMap&) { rTo.tile = rFrom.tile; });
}
