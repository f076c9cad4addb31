/*
 * Enters a renderer in its world's render list and settles which material each sub-mesh is drawn
 * with. MaterialFor tries the placeholder first, then the renderer's own list, the model's
 * materials and the default. GetMaterial turns a slot into a private copy once and marks it as
 * owned.
 */
#include "engine/scene3d/mesh_renderer.h"

#include <algorithm>

#include "engine/render_list/render_list.h"
#include "engine/scene3d/mesh_holder.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {

MeshRenderer::~MeshRenderer() {
  // The list is null if OnCreated never ran.
  if (mList != nullptr) mList->Remove(*this);
}

void MeshRenderer::OnCreated() {
  mList = &RenderList::Of(GetWorld());
  mList->Add(*this);
}

std::shared_ptr<Material> MeshRenderer::SharedMaterial(int rIndex) const {
  if (rIndex < 0 || rIndex >= MaterialCount()) return nullptr;
  return mMaterials[static_cast<size_t>(rIndex)].material;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> rMaterials) {
  mMaterials.clear();
  for (auto& material : rMaterials) mMaterials.push_back({std::move(material), false});
}

Material& MeshRenderer::GetMaterial(int rIndex) {
  const auto index = static_cast<size_t>(rIndex < 0 ? 0 : rIndex);
  if (mMaterials.size() <= index) mMaterials.resize(index + 1);
  Slot& slot = mMaterials[index];
  if (!slot.own) {
    const Material* from = slot.material != nullptr ? slot.material.get() : MaterialFor(static_cast<int>(index));
    slot.material = std::make_shared<Material>(*from);
    slot.own = true;
  }
  // The material lives on the heap, so this reference survives a later growth of the slot list,
  // though not necessarily a call to SetSharedMaterials.
  return *slot.material;
}

MeshHolder* MeshRenderer::Holder() const {
  MeshHolder* holder = mHolder.Get();
  // The lookup repeats while there is no holder, so one added after the renderer is still found.
  if (holder == nullptr || holder->IsDead()) {
    holder = Owner().GetComponent<MeshHolder>();
    mHolder = Ref<MeshHolder>(holder);
  }
  return holder;
}

const Material* MeshRenderer::MaterialFor(int rSubMesh) const {
  const MeshHolder* holder = Holder();
  if (holder != nullptr && holder->IsPlaceholder()) return PlaceholderMaterial().get();
  const auto pick = [rSubMesh](auto rList) -> const Material* {
    if (rList.empty()) return nullptr;
    const size_t index = std::min(static_cast<size_t>(rSubMesh < 0 ? 0 : rSubMesh), rList.size() - 1);
    return rList[index].get();
  };
  if (!mMaterials.empty()) {
    // With two slots, sub-mesh 5 uses slot 1 and a negative number uses slot 0. A slot with no
    // material falls through to the model's.
    const size_t index = std::min(static_cast<size_t>(rSubMesh < 0 ? 0 : rSubMesh), mMaterials.size() - 1);
    if (mMaterials[index].material != nullptr) return mMaterials[index].material.get();
  }
  if (holder != nullptr) {
    if (const Material* fromModel = pick(holder->ModelMaterials())) return fromModel;
  }
  return DefaultMaterial().get();
}

void MeshRenderer::CopyMaterialsFrom(const MeshRenderer& rFrom) {
  mMaterials.clear();
  for (const Slot& slot : rFrom.mMaterials) {
    // The own flag travels along, so GetMaterial on the clone answers this copy instead of making
    // another.
    mMaterials.push_back({slot.own && slot.material != nullptr ? std::make_shared<Material>(*slot.material) : slot.material, slot.own});
  }
}

}  // namespace eng
