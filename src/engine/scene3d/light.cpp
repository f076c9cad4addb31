/*
 * Keeps the light registered with its world's render list from creation to destruction, whatever
 * `enabled` says.
 */
#include "engine/scene3d/light.h"

#include "engine/render_list/render_list.h"
#include "engine/world.h"

namespace eng {

DirectionalLight::~DirectionalLight() {
  if (mList != nullptr) mList->Remove(*this);
}

void DirectionalLight::OnCreated() {
  mList = &RenderList::Of(GetWorld());
  mList->Add(*this);
}

}  // namespace eng
