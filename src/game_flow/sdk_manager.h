// SDKManager: starts the two platform services when it first becomes active — the social SDK (its
// app-activation event; pausing the game's time while the app is hidden) and the analytics SDK.
// A failed social initialisation is logged and the game runs on without it. The shown-or-hidden
// callback acts on whichever World is current when it fires, so it stays valid after the start-up
// scene (which holds this component) is unloaded.
#pragma once

#include "engine/component.h"

class SDKManager final : public eng::Component {
 protected:
  void OnFirstActive() override;
};
