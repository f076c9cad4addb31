// The asset document loader: a document (and one it places) either loads or fails with one error
// line naming the file below "assets/", the JSON pointer and the reason; what loads can be
// instantiated and lived in for two frames.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/resources_store.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "fuzz_scratch.h"

namespace fuzzentry {
namespace fs = std::filesystem;

namespace {

// One load's promise: every error line names a file below "assets/"; a load that fails says why in
// one line, its last. Before it may come only the lines of local faults the reading had already
// kept going past (a missing sprite or material, drawn as the magenta placeholder).
std::string CheckLoad(const char* rWhat, bool rLoaded, const ErrorCapture& rErrors, size_t rBefore) {
  const std::vector<std::string> lines = rErrors.Errors();
  for (size_t i = rBefore; i < lines.size(); ++i) {
    if (lines[i].rfind("assets/", 0) != 0) return std::string(rWhat) + " logged a line that names no file: " + lines[i];
    const bool last = i + 1 == lines.size();
    if ((rLoaded || !last) && lines[i].find("magenta placeholder") == std::string::npos) {
      return std::string(rWhat) + (rLoaded ? " loaded" : " failed") + " with a second error line: " + lines[i];
    }
  }
  if (!rLoaded && lines.size() == rBefore) return std::string(rWhat) + " failed without an error line";
  return "";
}

}  // namespace

Outcome RunDocument(std::span<const uint8_t> rBytes) {
  PrepareProcess();
  const fs::path& assets = ShippedAssetsCopy();
  const std::vector<std::string_view> parts = SplitParts(rBytes, 2);
  std::error_code ignored;
  fs::remove_all(assets / "Fuzz", ignored);
  WriteFile(assets / "Fuzz/A.json", parts[0]);
  if (parts.size() > 1) WriteFile(assets / "Fuzz/B.json", parts[1]);

  Outcome outcome;
  ErrorCapture errors;
  {
    eng::World world;
    eng::MemoryPrefsStore prefs;
    world.SetPrefs(&prefs);
    eng::HeadlessDriver driver(world);
    {
      eng::ResourcesStore store(world, assets);
      eng::TemplateRef loaded = store.LoadTemplate("Fuzz/A");
      outcome.broken = CheckLoad("the template Fuzz/A", loaded != nullptr, errors, 0);
      const size_t before = errors.Count();
      auto scene = store.BuildSceneDocument(world, "Fuzz/A");
      if (outcome.broken.empty()) outcome.broken = CheckLoad("the scene Fuzz/A", scene.has_value(), errors, before);
      if (loaded != nullptr) store.Instantiate(loaded);
      if (scene) {
        for (auto& root : *scene) world.Attach(std::move(root));
      }
      driver.Frames(2);
      for (const auto& root : world.Roots()) world.Destroy(*root);
      driver.Frame();
    }
  }
  outcome.errors = errors.Errors();
  if (outcome.broken.empty()) outcome.broken = errors.Broken();
  return outcome;
}

}  // namespace fuzzentry
