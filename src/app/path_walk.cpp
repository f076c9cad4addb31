/*
 * Resolves a path level by level without backtracking: once a usable match is taken, a failure
 * below it does not lead to a try of a sibling with the same name.
 */
#include "app/path_walk.h"

#include "engine/scene_object.h"
#include "engine/world.h"

namespace app {

eng::SceneObject* WalkUsablePath(const eng::World& rWorld, eng::SceneObject* rStart, const std::string& rStartName,
                                 std::string_view rPath, std::string& rReason) {
  eng::SceneObject* node = rStart;
  std::string walked = rStartName;
  size_t start = 0;
  while (start <= rPath.size()) {
    size_t end = rPath.find('/', start);
    if (end == std::string_view::npos) end = rPath.size();
    const std::string_view name = rPath.substr(start, end - start);
    start = end + 1;
    // Empty parts are skipped, so "/A//B/" walks like "A/B", and an empty path returns rStart
    // itself.
    if (name.empty()) continue;
    eng::SceneObject* next = nullptr;
    bool inactive = false;
    auto consider = [&](eng::SceneObject& rCandidate) {
      if (next != nullptr || rCandidate.Name() != name) return;
      if (rCandidate.ActiveInHierarchy() && !rCandidate.IsDestroying()) {
        next = &rCandidate;
      } else {
        // Remembers that the name was there but unusable, so the reason can say "not active"
        // instead of "missing"; an object being destroyed counts as not active too.
        inactive = true;
      }
    };
    if (node == nullptr) {
      for (const auto& root : rWorld.Roots()) consider(*root);
    } else {
      for (const auto& child : node->Children()) consider(*child);
    }
    if (next == nullptr) {
      const std::string where = walked.empty() ? "among the scene roots" : "below '" + walked + "'";
      rReason = "'" + std::string(name) + "' " + where + " is " + (inactive ? "not active" : "missing");
      return nullptr;
    }
    walked += (walked.empty() ? "" : "/") + std::string(name);
    node = next;
  }
  if (node == nullptr) rReason = "the path names no object";
  return node;
}

}  // namespace app
