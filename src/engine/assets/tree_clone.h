// Internal to the assets module: copies an object tree through the component registry.
// Every object keeps its name, active flag, layer and local transform; every component is made by
// its registered factory and gets its registered fields copied. References that point inside the
// copied tree are re-pointed to the copies; references to anything else (objects outside the tree,
// other assets) are kept. The copy is detached (no hooks have run).
#pragma once

#include <memory>
#include <string>

namespace eng {
class SceneObject;
class World;
}  // namespace eng

namespace eng::clone {

// The copy, or nullptr with the reason in rError (a component whose type is not registered).
std::unique_ptr<SceneObject> CloneTree(World& rWorld, const SceneObject& rSource, std::string& rError);

}  // namespace eng::clone
