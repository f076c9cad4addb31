/*
 * Loads templates and tables from JSON files below one root folder, shares them by path, and drops
 * cached assets once the cache is their last holder. Lookups and reads happen in
 * LoadTemplateOrError and LoadTableOrError, which hand failures back as an AssetError; their
 * callers either log it or keep it in a FieldReader. Building a template can load further ones, so
 * mLoading holds the chain in progress and BuildScope counts the nesting. If the outermost scope
 * ends without success, the cache entries noted in mAddedInBuild are erased.
 */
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

// Templates that load templates (placed, or held by fields) recurse; real documents go three or
// four deep, so a longer chain is a generated or hostile one.
constexpr size_t kMaxTemplateChain = 32;

fs::path CanonicalRoot(const fs::path& rRoot) {
  std::error_code error;
  // The error_code overloads keep a filesystem error from being thrown out of the store's
  // constructor, which calls this in its initialiser list.
  fs::path root = fs::weakly_canonical(fs::absolute(rRoot, error), error);
  if (error || !fs::is_directory(root, error)) {
    Log::Error("asset folder '" + rRoot.string() + "' does not exist; every load will fail");
  }
  return root;
}

// Splits an already escaped JSON pointer ("/levels/3") into its tokens.
std::vector<std::string> PointerTokens(std::string_view rPointer) {
  std::vector<std::string> tokens;
  // Starts past the leading '/'. The "<=" keeps a trailing empty token: "/levels/" gives "levels"
  // and "", while an empty pointer gives no tokens. Tokens stay escaped, the form
  // FieldReader::Enter stores them in.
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

Template::Template(std::string rPath, std::unique_ptr<SceneObject> rPrototype, std::vector<TemplateRef> rPlaced)
    : mPath(std::move(rPath)), mPrototype(std::move(rPrototype)), mPlaced(std::move(rPlaced)) {}

// Defined here because destroying the unique_ptr needs the full SceneObject type, which the header
// only declares.
Template::~Template() = default;

ResourcesStore::ResourcesStore(World& rWorld, const fs::path& rAssetsRoot)
    : mWorld(rWorld), mRoot(CanonicalRoot(rAssetsRoot)) {}

ResourcesStore::~ResourcesStore() = default;

void ResourcesStore::Report(const AssetError& rError) { Log::Error(rError.Line()); }

std::optional<Json> ResourcesStore::ParseDocument(const fs::path& rFile, FieldReader& rReader) {
  // Counted before parsing, so a document that fails to parse counts too.
  ++mParsed;
  return assetfiles::ParseFile(rFile, rReader);
}

// --- taking back what a failed build added ---

ResourcesStore::BuildScope::~BuildScope() {
  // An inner scope only lowers the depth; its entries wait for the outermost one to decide. If A
  // loads B through a field and then fails, B is taken out as well, although B's own scope
  // succeeded.
  if (--mStore.mBuildDepth > 0) return;
  if (!mSucceeded) mStore.DropAdded();
  mStore.mAddedInBuild.clear();
}

void ResourcesStore::NoteAdded(ECache rCache, std::string_view rPath, std::type_index rKind) {
  // Outside a build nothing is noted, since a leftover note would make a later failed build erase
  // an asset that had loaded properly.
  if (mBuildDepth > 0) mAddedInBuild.push_back({rCache, rKind, std::string(rPath)});
}

void ResourcesStore::DropAdded() {
  // A build runs no code of anyone else's, so nothing outside it took a handle to what it added: the
  // entries go, and what was in memory before (a part another template holds) stays where it was.
  for (const CacheEntry& entry : mAddedInBuild) {
    switch (entry.cache) {
      case ECache::Template: mTemplates.erase(entry.path); break;
      case ECache::Table: mTables.erase(entry.path); break;
      case ECache::Asset: mAssets.erase(std::make_pair(entry.kind, entry.path)); break;
      case ECache::Scene: mSceneDocuments.erase(entry.path); break;
    }
  }
}

// --- templates ---

TemplateRef ResourcesStore::LivePart(const std::string& rPath) const {
  auto it = mParts.find(rPath);
  // An expired entry may still sit in the map; lock() turns it into nullptr, the same answer as
  // for an unknown path.
  return it == mParts.end() ? nullptr : it->second.lock();
}

TemplateRef ResourcesStore::LoadTemplateOrError(std::string_view rPath, AssetError& rError, bool rAsPart) {
  const std::string path(rPath);
  if (auto it = mTemplates.find(path); it != mTemplates.end()) return it->second;
  if (TemplateRef live = LivePart(path)) {
    // Loaded by name now, so the cache holds it from here on too.
    if (!rAsPart) {
      mTemplates.emplace(path, live);
      NoteAdded(ECache::Template, path);
    }
    return live;
  }
  // A path already in the chain would recurse without end. With A, B, C loading and B asked for
  // again, i is 1 and the message shows "B -> C -> B"; a match on the last entry is a template
  // naming itself.
  for (size_t i = 0; i < mLoading.size(); ++i) {
    if (mLoading[i] != path) continue;
    if (i + 1 == mLoading.size()) {
      rError = {"", "", "template " + Quoted(path) + " refers to itself"};
      return nullptr;
    }
    std::string loop;
    for (size_t j = i; j < mLoading.size(); ++j) loop += mLoading[j] + " -> ";
    rError = {"", "", "templates refer to each other in a loop: " + loop + path};
    return nullptr;
  }
  // Bounds the recursion: with 32 templates in progress, the next one is refused before its file
  // is looked up.
  if (mLoading.size() >= kMaxTemplateChain) {
    rError = {"", "", "templates load one another more than " + std::to_string(kMaxTemplateChain) + " deep (" +
                          mLoading.front() + " -> ... -> " + path + ")"};
    return nullptr;
  }
  std::string why;
  const std::optional<fs::path> file = assetfiles::FileOf(mRoot, rPath, ".json", why);
  if (!file) {
    // File and place stay empty for a refused path; LoadTemplateForInstance uses that to blame the
    // entry that places it.
    rError = {"", "", why};
    return nullptr;
  }
  BuildScope scope(*this);
  FieldReader reader(assetfiles::DisplayName(mRoot, rPath, ".json"), this);
  const std::optional<Json> document = ParseDocument(*file, reader);
  std::unique_ptr<SceneObject> prototype;
  std::vector<TemplateRef> placed;
  if (document) {
    // The path is in the chain only while its tree is built, so placing the same template twice
    // side by side is no loop.
    mLoading.push_back(path);
    prototype = document::BuildTemplate(mWorld, *document, reader, placed);
    mLoading.pop_back();
  }
  // Covers a failed parse and a failed build alike. Both must leave an error in the reader, since
  // it is dereferenced without a test.
  if (prototype == nullptr) {
    rError = *reader.Error();
    return nullptr;
  }
  TemplateRef loaded = std::make_shared<const Template>(path, std::move(prototype), std::move(placed));
  if (rAsPart) {
    // An expired entry may remain under this path; emplace would leave it there and the new part
    // could not be found. The map does not keep the part alive, so the caller must hold the
    // returned handle.
    mParts.insert_or_assign(path, loaded);
  } else {
    mTemplates.emplace(path, loaded);
    NoteAdded(ECache::Template, path);
  }
  scope.Succeeded();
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
  // Loaded as a named template, so the cache holds it as well as the field.
  rOut = LoadTemplateOrError(rPath, error);
  if (rOut != nullptr) return true;
  return rReader.Fail("cannot load template '" + std::string(rPath) + "': " + error.Line());
}

bool ResourcesStore::LoadTemplateForInstance(std::string_view rPath, TemplateRef& rOut, FieldReader& rReader) {
  AssetError error;
  rOut = LoadTemplateOrError(rPath, error, true);
  if (rOut != nullptr) return true;
  // A fault written inside the placed template is reported where it is written; a template that is
  // missing, unreadable, refused or part of a loop is the fault of the entry that places it.
  if (!error.file.empty() && !error.place.empty()) return rReader.Adopt(std::move(error));
  return rReader.Fail("cannot place template " + Quoted(rPath) + ": " + error.Line());
}

bool ResourcesStore::IsTemplateLoaded(std::string_view rPath) const {
  const std::string path(rPath);
  return mTemplates.contains(path) || LivePart(path) != nullptr;
}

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
  std::optional<Json> document = ParseDocument(*file, reader);
  if (!document) {
    rError = *reader.Error();
    return nullptr;
  }
  TableRef loaded = std::make_shared<const DataTable>(path, reader.File(), std::move(*document));
  mTables.emplace(path, loaded);
  NoteAdded(ECache::Table, path);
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

// The result points into rTable, so the caller must keep the table alive while using it, as
// ReadTable does with its handle.
const Json* ResourcesStore::FindInTable(const DataTable& rTable, std::string_view rPointer, FieldReader& rReader) const {
  if (rPointer.empty()) return &rTable.Root();
  Json::json_pointer pointer;
  // The constructor throws for text that lacks the leading '/' or has a '~' not followed by 0 or
  // 1.
  try {
    pointer = Json::json_pointer(std::string(rPointer));
  } catch (const Json::exception&) {
    rReader.FailAt(std::string(rPointer), "is not a JSON pointer (it starts with '/'; '~' is written '~0')");
    return nullptr;
  }
  // Set before the lookup, so that a missing value, and later any codec error below it, is
  // reported at its place in the table.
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
        // A count of 1 is the cache's own handle. If A holds B and B is visited first, B has 2 and
        // stays while A goes; the second round drops B, and the third finds nothing and ends the
        // loop.
        if (it->second.use_count() == 1) {
          it = rCache.erase(it);
          ++dropped;
          again = true;
        } else {
          ++it;
        }
      }
    };
    dropIdle(mSceneDocuments);
    dropIdle(mTemplates);
    dropIdle(mTables);
    dropIdle(mAssets);
  }
  // Parts went with the templates and scenes that held them.
  std::erase_if(mParts, [](const auto& rEntry) { return rEntry.second.expired(); });
  return dropped;
}

int ResourcesStore::LoadedCount() const {
  size_t parts = 0;
  for (const auto& [path, part] : mParts) {
    // A part later loaded by name sits in both maps, and is counted once, with the templates.
    if (!part.expired() && !mTemplates.contains(path)) ++parts;
  }
  return static_cast<int>(mTemplates.size() + parts + mTables.size() + mAssets.size() + mSceneDocuments.size());
}

}  // namespace eng
