// GameResources: the resources store that game code loads from at run time by resources path (the
// level table, the client and bubble templates it instantiates). GameServices binds it for the run
// and unbinds it before the store goes; before that Store() logs one error and answers nullptr.
// Main thread only.
#pragma once

namespace eng {
class ResourcesStore;
}

class GameResources {
 public:
  static void Bind(eng::ResourcesStore* rStore);
  // The bound store, or nullptr after an error line naming rWho (what wanted it).
  static eng::ResourcesStore* Store(const char* rWho);
  static bool IsBound() { return sStore != nullptr; }

 private:
  static inline eng::ResourcesStore* sStore = nullptr;
};
