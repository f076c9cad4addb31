// The resources store: loads assets by resources path below the asset folder ("UIPrefabs/BeginPanel"
// -> <assets>/UIPrefabs/BeginPanel.json), caches them, and unloads what nothing holds any more.
//   templates   object trees kept as detached prototypes (never live, no hooks); Instantiate clones one
//               into the World, re-pointing the references inside it;
//   data tables JSON documents (a level table), read as they are or typed through field codecs;
//   other kinds assets of a registered kind (sprites: .png), loaded by the kind's loader.
//   scenes      documents built into detached roots for the World (their parsed text is kept).
// Handles count: a TemplateRef, TableRef or std::shared_ptr<const T> keeps its asset loaded, and
// UnloadUnused() drops every cached asset that no handle outside the cache holds (also those only held
// by assets it drops). Counting is exact, so there is no separate "force collection" step.
// A template that a document places is a part of that document: the template (or the kept scene text)
// holds it and it goes with them; while it lives, any document placing it, or a LoadTemplate of its
// path, reuses it, so each document is parsed once while it stays loaded (a template placed 30 times
// is read once). A load or scene build that fails takes back what it added to the caches.
// A path that could leave the asset folder ("..", absolute, a link pointing out) is refused. Every
// failure logs ONE error line "file: JSON pointer: reason" and returns none; nothing half-built is
// attached. Build the store after its World and let it go first. Main thread only.
#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/field_codec.h"
#include "engine/assets/field_reader.h"

namespace eng {

class SceneObject;
class World;

class Template {
 public:
  Template(std::string rPath, std::unique_ptr<SceneObject> rPrototype, std::vector<TemplateRef> rPlaced = {});
  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  const std::string& Path() const { return mPath; }
  // The detached original every instance is cloned from; read it, never attach or change it.
  const SceneObject& Prototype() const { return *mPrototype; }
  // The templates its document places (each once): held while this one is loaded, so placing them
  // again elsewhere reads nothing.
  const std::vector<TemplateRef>& Placed() const { return mPlaced; }

 private:
  std::string mPath;
  std::unique_ptr<SceneObject> mPrototype;
  std::vector<TemplateRef> mPlaced;
};

class DataTable {
 public:
  DataTable(std::string rPath, std::string rFile, Json rRoot)
      : mPath(std::move(rPath)), mFile(std::move(rFile)), mRoot(std::move(rRoot)) {}

  const std::string& Path() const { return mPath; }
  // How errors name the file ("assets/Tables/Levels.json").
  const std::string& File() const { return mFile; }
  const Json& Root() const { return mRoot; }

 private:
  std::string mPath;
  std::string mFile;
  Json mRoot;
};

// What an asset kind's loader gets: the checked file, the resources path and the file's display name.
struct AssetSource {
  std::filesystem::path file;
  std::string path;
  std::string displayName;
  ResourcesStore* store = nullptr;  // the loading store, for assets made of other assets (a material's texture)
};

// Reads the whole of an asset's file for its loader, refusing a file larger than rMaxBytes from its
// size before reading any of it (each kind says its own bound where it is defined). False with the
// reason in rError.
bool ReadAssetBytes(const std::filesystem::path& rFile, uint64_t rMaxBytes, std::vector<uint8_t>& rOut, std::string& rError);

// Loads one asset of a kind; on failure returns nullptr with the reason in rError.
template <class T>
using AssetLoader = std::function<std::shared_ptr<const T>(const AssetSource& rSource, std::string& rError)>;

namespace assetkinds {
using AnyLoader = std::function<std::shared_ptr<const void>(const AssetSource& rSource, std::string& rError)>;
void Add(std::type_index rKind, std::string_view rName, std::string_view rExtension, AnyLoader rLoader);
}  // namespace assetkinds

// A kind of asset files, process-wide: RegisterAssetKind<Sprite>("sprite", ".png", loader). Fields of
// type std::shared_ptr<const T> then read resources paths of that kind. Registering again replaces.
template <class T>
void RegisterAssetKind(std::string_view rName, std::string_view rExtension, AssetLoader<T> rLoader) {
  assetkinds::Add(std::type_index(typeid(T)), rName, rExtension,
                  [loader = std::move(rLoader)](const AssetSource& rSource, std::string& rError) -> std::shared_ptr<const void> {
                    return loader(rSource, rError);
                  });
}

class ResourcesStore {
 public:
  // rAssetsRoot must be an existing folder; it is made canonical, so links inside it are judged by
  // where they really lead.
  ResourcesStore(World& rWorld, const std::filesystem::path& rAssetsRoot);
  ~ResourcesStore();
  ResourcesStore(const ResourcesStore&) = delete;
  ResourcesStore& operator=(const ResourcesStore&) = delete;

  const std::filesystem::path& Root() const { return mRoot; }
  World& GetWorld() const { return mWorld; }

  // --- loading (cached: the same path gives the same asset while it stays loaded) ---
  TemplateRef LoadTemplate(std::string_view rPath);
  TableRef LoadTable(std::string_view rPath);
  // The value at rPointer (RFC 6901; empty: the whole table) read as a V through its field codec, e.g.
  // ReadTable<std::vector<LevelRow>>("Tables/Levels", "/levels").
  template <class V>
  std::optional<V> ReadTable(std::string_view rPath, std::string_view rPointer = "");
  // An asset of a kind registered with RegisterAssetKind<T>.
  template <class T>
  std::shared_ptr<const T> LoadAsset(std::string_view rPath);

  // --- instances ---
  // A live copy of the template as the last child of rParent (nullptr: a root of the active scene),
  // with the prototype's local transform. Hooks run as for any attached tree.
  SceneObject* Instantiate(const TemplateRef& rTemplate, SceneObject* rParent = nullptr);
  // A live copy as a scene root at a world position and rotation.
  SceneObject* Instantiate(const TemplateRef& rTemplate, const glm::vec3& rPosition, const glm::quat& rRotation);
  // A live copy of any object's tree (a live one too); references that leave that tree are kept.
  // Fails (nullptr, error logged) when a component of the tree has no registered type.
  SceneObject* Instantiate(const SceneObject& rOriginal, SceneObject* rParent = nullptr);

  // --- scenes ---
  // The detached roots of the scene document at rPath ("Scenes/HomeScene"), built for rWorld.
  std::optional<std::vector<std::unique_ptr<SceneObject>>> BuildSceneDocument(World& rWorld, std::string_view rPath);

  // --- unloading ---
  // Drops every cached asset nothing else holds; returns how many went (the parts of a dropped
  // template go with it and are not counted).
  int UnloadUnused();
  bool IsTemplateLoaded(std::string_view rPath) const;
  // Assets in memory: cached ones of every kind (parsed scene texts included) and the placed parts.
  int LoadedCount() const;
  // How many documents (templates, tables, scenes) this store has read and parsed so far.
  int ParsedCount() const { return mParsed; }

  // --- for the field codecs: loads with the failure kept in rReader (nothing logged) ---
  bool LoadTemplateForField(std::string_view rPath, TemplateRef& rOut, FieldReader& rReader);
  bool LoadTableForField(std::string_view rPath, TableRef& rOut, FieldReader& rReader);
  bool LoadAssetForField(std::type_index rKind, std::string_view rPath, std::shared_ptr<const void>& rOut,
                         FieldReader& rReader);
  // For the document builder: the template an object entry places. A fault inside that template's own
  // document is kept as it is (its file and place); a missing, refused or looping one fails at rReader.
  bool LoadTemplateForInstance(std::string_view rPath, TemplateRef& rOut, FieldReader& rReader);

 private:
  struct SceneDocument;
  enum class ECache { Template, Table, Asset, Scene };
  struct CacheEntry {
    ECache cache;
    std::type_index kind;
    std::string path;
  };
  // Open while a load or a scene build runs; when the outermost one ends without Succeeded(), what it
  // added to the caches is taken out again.
  class BuildScope {
   public:
    explicit BuildScope(ResourcesStore& rStore) : mStore(rStore) { ++mStore.mBuildDepth; }
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
    void Succeeded() { mSucceeded = true; }

   private:
    ResourcesStore& mStore;
    bool mSucceeded = false;
  };

  // Reads and parses a document, counting it.
  std::optional<Json> ParseDocument(const std::filesystem::path& rFile, FieldReader& rReader);
  void NoteAdded(ECache rCache, std::string_view rPath, std::type_index rKind = std::type_index(typeid(void)));
  void DropAdded();

  // Each returns the asset or nullptr with the error in rError.
  // rAsPart: loaded because a document places it; the placing template or scene holds it, and the
  // cache only finds it by path while it lives.
  TemplateRef LoadTemplateOrError(std::string_view rPath, AssetError& rError, bool rAsPart = false);
  TemplateRef LivePart(const std::string& rPath) const;
  TableRef LoadTableOrError(std::string_view rPath, AssetError& rError);
  std::shared_ptr<const void> LoadAssetOrError(std::type_index rKind, std::string_view rPath, AssetError& rError);
  // Points rReader at rPointer inside the table; nullptr after failing.
  const Json* FindInTable(const DataTable& rTable, std::string_view rPointer, FieldReader& rReader) const;
  static void Report(const AssetError& rError);

  World& mWorld;
  std::filesystem::path mRoot;
  std::unordered_map<std::string, TemplateRef> mTemplates;
  std::unordered_map<std::string, std::weak_ptr<const Template>> mParts;  // placed templates, by path
  std::unordered_map<std::string, TableRef> mTables;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> mAssets;
  std::unordered_map<std::string, std::shared_ptr<const SceneDocument>> mSceneDocuments;
  std::vector<std::string> mLoading;  // templates being loaded, outermost first (finds loops)
  int mBuildDepth = 0;
  std::vector<CacheEntry> mAddedInBuild;
  int mParsed = 0;
};

// A live copy of a loaded template in rWorld, as ResourcesStore::Instantiate makes it, for code that
// holds a template handle (a component's template field) but not the store that loaded it. nullptr
// after an error line when the handle is empty or a component type of the template is unknown.
SceneObject* InstantiateTemplate(World& rWorld, const TemplateRef& rTemplate, SceneObject* rParent = nullptr);
SceneObject* InstantiateTemplate(World& rWorld, const TemplateRef& rTemplate, const glm::vec3& rPosition,
                                 const glm::quat& rRotation);

template <class V>
std::optional<V> ResourcesStore::ReadTable(std::string_view rPath, std::string_view rPointer) {
  TableRef table = LoadTable(rPath);
  if (table == nullptr) return std::nullopt;
  FieldReader reader(table->File(), this);
  const Json* value = FindInTable(*table, rPointer, reader);
  V result{};
  if (value == nullptr || !FieldCodec<V>::Read(*value, result, reader)) {
    Report(*reader.Error());
    return std::nullopt;
  }
  return result;
}

template <class T>
std::shared_ptr<const T> ResourcesStore::LoadAsset(std::string_view rPath) {
  AssetError error;
  std::shared_ptr<const void> asset = LoadAssetOrError(std::type_index(typeid(T)), rPath, error);
  if (asset == nullptr) {
    Report(error);
    return nullptr;
  }
  return std::static_pointer_cast<const T>(asset);
}

}  // namespace eng
