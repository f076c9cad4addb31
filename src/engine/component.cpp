#include "engine/component.h"

#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {

Component::~Component() {
  // The owner kills its sequences: none may resume into this object once it is gone.
  if (mOwner != nullptr && mSequenceCount > 0) mOwner->GetWorld().Sequences().StopAllOwnedBy(*this);
}

Transform& Component::GetTransform() const { return mOwner->GetTransform(); }

World& Component::GetWorld() const { return mOwner->GetWorld(); }

SequenceHandle Component::StartSequence(Sequence rSequence) {
  return GetWorld().Sequences().Start(*this, std::move(rSequence));
}

void Component::StopAllSequences() { GetWorld().Sequences().StopAllOwnedBy(*this); }

}  // namespace eng
