/*
 * Supplies scenes by build index or by name from a project document. LoadProject finds and parses
 * that document, then ReadSceneList checks it to the end before the stored list changes. After
 * that SceneName turns an index into a name, and BuildScene turns a name into a document path that
 * the store builds from.
 */
#include "engine/assets/asset_scene_source.h"

#include <algorithm>
#include <system_error>

#include "engine/assets/asset_files.h"
#include "engine/assets/project_font.h"
#include "engine/assets/resources_store.h"
#include "engine/log.h"

namespace eng {
namespace {

constexpr std::string_view kScenesFolder = "Scenes/";

bool ReadSceneList(const Json& rProject, const std::filesystem::path& rRoot, std::vector<std::string>& rOut,
                   FieldReader& rReader) {
  if (!rProject.is_object()) return rReader.Fail("expected a project {\"scenes\": [...]}, got " + std::string(JsonKindName(rProject)));
  // All keys are visited before the list is looked up, so a misspelt "scene" is reported as an
  // unknown key, not as a missing list.
  for (const auto& [key, value] : rProject.items()) {
    auto scope = rReader.Enter(key);
    if (key == "font") {
      // The window takes the font (project_font.h); checked here too, so a bad one stops every run.
      FontRequest font;
      if (!ReadFontRequest(value, font, rReader)) return false;
    } else if (key != "scenes") {
      return rReader.Fail("unknown key '" + key + "' of the project (scenes, font)");
    }
  }
  auto scenes = rProject.find("scenes");
  if (scenes == rProject.end()) return rReader.Fail("the project needs \"scenes\", the build list");
  auto scope = rReader.Enter("scenes");
  if (!scenes->is_array() || scenes->empty()) {
    return rReader.Fail("expected an array of scene names with at least the start-up scene, got " +
                        (scenes->is_array() ? std::string("an empty array") : std::string(JsonKindName(*scenes))));
  }
  // Names gather in a local list, so a failure at any entry leaves rOut as it was.
  std::vector<std::string> names;
  for (size_t i = 0; i < scenes->size(); ++i) {
    auto itemScope = rReader.Enter(i);
    std::string name;
    if (!codec::ReadString((*scenes)[i], name, rReader)) return false;
    if (std::find(names.begin(), names.end(), name) != names.end()) return rReader.Fail("scene '" + name + "' is listed twice");
    if (name.find('/') != std::string::npos) return rReader.Fail("a scene name cannot contain '/'");
    std::string why;
    const auto file = assetfiles::FileOf(rRoot, std::string(kScenesFolder) + name, ".json", why);
    if (!file) return rReader.Fail(why);
    // With an error code the test does not throw; a file system error counts as a missing
    // document.
    std::error_code error;
    if (!std::filesystem::is_regular_file(*file, error)) {
      return rReader.Fail("scene '" + name + "' has no document " + std::string(kScenesFolder) + name + ".json");
    }
    names.push_back(std::move(name));
  }
  rOut = std::move(names);
  return true;
}

}  // namespace

bool AssetSceneSource::LoadProject() {
  std::string why;
  const auto file = assetfiles::FileOf(mStore.Root(), "Project", ".json", why);
  FieldReader reader(assetfiles::DisplayName(mStore.Root(), "Project", ".json"), &mStore);
  if (!file) {
    Log::Error(why);
    return false;
  }
  const std::optional<Json> project = assetfiles::ParseFile(*file, reader);
  // Both steps report into the same reader, so one branch can log either failure.
  if (!project || !ReadSceneList(*project, mStore.Root(), mScenes, reader)) {
    Log::Error(reader.Error()->Line());
    return false;
  }
  return true;
}

std::string AssetSceneSource::SceneName(int rBuildIndex) const {
  // The negative test must come before the cast to size_t. With three scenes, 0 to 2 give names,
  // and -1 or 3 give an empty string.
  if (rBuildIndex < 0 || rBuildIndex >= SceneCount()) return "";
  return mScenes[static_cast<size_t>(rBuildIndex)];
}

std::optional<std::vector<std::unique_ptr<SceneObject>>> AssetSceneSource::BuildScene(World& rWorld, std::string_view rName) {
  return mStore.BuildSceneDocument(rWorld, std::string(kScenesFolder) + std::string(rName));
}

}  // namespace eng
