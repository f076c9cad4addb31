#include "engine/assets/resources_store.h"

#include <system_error>

#include "engine/assets/asset_files.h"
#include "engine/assets/document_loader.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

fs::path CanonicalRoot(const fs::path& rRoot) {
  std::error_code error;
  fs::path root = fs::weakly_canonical(fs::absolute(rRoot, error), error);
  if (error || !fs::is_directory(root, error)) {
    Log::Error("asset folder '" + rRoot.string() + "' does not exist; every load will fail");
  }
  return root;
}

// Splits an already escaped JSON pointer ("/levels/3") into its tokens.
std::vector<std::string> PointerTokens(std::string_view rPointer) {
  std::vector<std::string> tokens;
  size_t start = 1;
  while (start <= rPointer.size()) {
    size_t end = rPointer.find('/', start);
    if (end == std::string_view::npos) end = rPointer.size();
    tokens.emplace_back(rPointer.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

}  // namespace

Template::Template(std::string rPath, std::unique_ptr<SceneObject> rPrototype)
    : mPath(std::move(rPath)), mPrototype(std::move(rPrototype)) {}

Template::~Template() = default;

ResourcesStore::ResourcesStore(World& rWorld, const fs::path& rAssetsRoot)
    : mWorld(rWorld), mRoot(CanonicalRoot(rAssetsRoot)) {}

ResourcesStore::~ResourcesStore() = default;

void ResourcesStore::Report(const AssetError& rError) { Log::Error(rError.Line()); }

// --- templates ---

TemplateRef ResourcesStore::LoadTemplateOrError(std::string_view rPath, AssetError& rError) {
  const std::string path(rPath);
  if (auto it = mTemplates.find(path); it != mTemplates.end()) return it->second;
  for (size_t i = 0; i < mLoading.size(); ++i) {
    if (mLoading[i] != path) continue;
    std::string loop;
    for (size_t j = i; j < mLoading.size(); ++j) loop += mLoading[j] + " -> ";
    rError = {"", "", "templates refer to each other in a loop: " + loop + path};
    return nullptr;
  }
  std::string why;
  const std::optional<fs::path> file = assetfiles::FileOf(mRoot, rPath, ".json", why);
  if (!file) {
    rError = {"", "", why};
    return nullptr;
  }
  FieldReader reader(assetfiles::DisplayName(mRoot, rPath, ".json"), this);
  const std::optional<Json> document = assetfiles::ParseFile(*file, reader);
  std::unique_ptr<SceneObject> prototype;
  if (document) {
    mLoading.push_back(path);
    prototype = document::BuildTemplate(mWorld, *document, reader);
    mLoading.pop_back();
  }
  if (prototype == nullptr) {
    rError = *reader.Error();
    return nullptr;
  }
  TemplateRef loaded = std::make_shared<const Template>(path, std::move(prototype));
  mTemplates.emplace(path, loaded);
  return loaded;
}

TemplateRef ResourcesStore::LoadTemplate(std::string_view rPath) {
  AssetError error;
  TemplateRef loaded = LoadTemplateOrError(rPath, error);
  if (loaded == nullptr) Report(error);
  return loaded;
}

bool ResourcesStore::LoadTemplateForField(std::string_view rPath, TemplateRef& rOut, FieldReader& rReader) {
  AssetError error;
  rOut = LoadTemplateOrError(rPath, error);
  if (rOut != nullptr) return true;
  return rReader.Fail("cannot load template '" + std::string(rPath) + "': " + error.Line());
}

bool ResourcesStore::IsTemplateLoaded(std::string_view rPath) const { return mTemplates.contains(std::string(rPath)); }

// --- data tables ---

TableRef ResourcesStore::LoadTableOrError(std::string_view rPath, AssetError& rError) {
  const std::string path(rPath);
  if (auto it = mTables.find(path); it != mTables.end()) return it->second;
  std::string why;
  const std::optional<fs::path> file = assetfiles::FileOf(mRoot, rPath, ".json", why);
  if (!file) {
    rError = {"", "", why};
    return nullptr;
  }
  FieldReader reader(assetfiles::DisplayName(mRoot, rPath, ".json"), this);
  std::optional<Json> document = assetfiles::ParseFile(*file, reader);
  if (!document) {
    rError = *reader.Error();
    return nullptr;
  }
  TableRef loaded = std::make_shared<const DataTable>(path, reader.File(), std::move(*document));
  mTables.emplace(path, loaded);
  return loaded;
}

TableRef ResourcesStore::LoadTable(std::string_view rPath) {
  AssetError error;
  TableRef loaded = LoadTableOrError(rPath, error);
  if (loaded == nullptr) Report(error);
  return loaded;
}

bool ResourcesStore::LoadTableForField(std::string_view rPath, TableRef& rOut, FieldReader& rReader) {
  AssetError error;
  rOut = LoadTableOrError(rPath, error);
  if (rOut != nullptr) return true;
  return rReader.Fail("cannot load table '" + std::string(rPath) + "': " + error.Line());
}

const Json* ResourcesStore::FindInTable(const DataTable& rTable, std::string_view rPointer, FieldReader& rReader) const {
  if (rPointer.empty()) return &rTable.Root();
  Json::json_pointer pointer;
  try {
    pointer = Json::json_pointer(std::string(rPointer));
  } catch (const Json::exception&) {
    rReader.FailAt(std::string(rPointer), "is not a JSON pointer (it starts with '/'; '~' is written '~0')");
    return nullptr;
  }
  rReader.SetPointerTokens(PointerTokens(rPointer));
  if (!rTable.Root().contains(pointer)) {
    rReader.Fail("the table has no value here");
    return nullptr;
  }
  return &rTable.Root().at(pointer);
}

// --- unloading ---

int ResourcesStore::UnloadUnused() {
  int dropped = 0;
  // Dropping a template frees its prototype and with it the handles its components held, so go round
  // again until a round drops nothing.
  for (bool again = true; again;) {
    again = false;
    const auto dropIdle = [&](auto& rCache) {
      for (auto it = rCache.begin(); it != rCache.end();) {
        if (it->second.use_count() == 1) {
          it = rCache.erase(it);
          ++dropped;
          again = true;
        } else {
          ++it;
        }
      }
    };
    dropIdle(mTemplates);
    dropIdle(mTables);
    dropIdle(mAssets);
  }
  return dropped;
}

int ResourcesStore::LoadedCount() const { return static_cast<int>(mTemplates.size() + mTables.size() + mAssets.size()); }

}  // namespace eng
