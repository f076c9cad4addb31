// Walking a script's object path ("BeginPanel/StartPanel/StartBtn") one name a step, taking at each
// step the first child of that name that is active and not being destroyed (a closing panel and its
// freshly opened replacement may share a name for a frame). Shared by `press-ui` and `press-object`.
#pragma once

#include <string>
#include <string_view>

namespace eng {
class SceneObject;
class World;
}  // namespace eng

namespace app {

// From rStart (nullptr: the World's scene roots) down rPath. The found object, or nullptr with
// rReason naming the step that failed ("'X' below 'A/B' is missing" / "is not active"); rStartName
// is how the start is called in that reason (empty: "among the scene roots").
eng::SceneObject* WalkUsablePath(const eng::World& rWorld, eng::SceneObject* rStart, const std::string& rStartName,
                                 std::string_view rPath, std::string& rReason);

}  // namespace app
