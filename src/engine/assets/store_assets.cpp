// The resources store's asset kinds (sprites and the like) and the field codecs that load assets.
#include <fstream>
#include <system_error>

#include "engine/assets/asset_files.h"
#include "engine/assets/resources_store.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Loads files as shared, read-only assets of registered kinds. Add files a name, extension and
// loader under a type; LoadAssetOrError looks the type up, answers from the store's cache or maps
// the path to a file, runs the loader and keeps the result. LoadAssetForField turns its error into
// a reader failure. The codecs below accept a JSON null or a path string and pass the path to the
// reader's store. A kind must be registered before its first load.
struct AssetKind {
  std::string name;
  std::string extension;
  assetkinds::AnyLoader loader;
};

std::unordered_map<std::type_index, AssetKind>& Kinds() {
  // A function-local static is built on the first call, so registration works even from another
  // file's static initializer.
  static std::unordered_map<std::type_index, AssetKind> kinds;
  return kinds;
}

}  // namespace

// Leaves the file's whole contents in rOut, or fails with rError set. An empty file succeeds with
// an empty rOut, since zero bytes asked for and zero read match.
bool ReadAssetBytes(const fs::path& rFile, uint64_t rMaxBytes, std::vector<uint8_t>& rOut, std::string& rError) {
  std::error_code error;
  const uintmax_t size = fs::file_size(rFile, error);
  std::ifstream stream(rFile, std::ios::binary);
  if (error || !stream) {
    rError = "cannot be opened";
    return false;
  }
  // The size is tested before the buffer grows, so an oversized file costs no allocation. A file
  // of exactly rMaxBytes still passes.
  if (size > rMaxBytes) {
    rError = "the file is " + std::to_string(size) + " bytes, more than a file of its kind may be (" + std::to_string(rMaxBytes) + ")";
    return false;
  }
  rOut.resize(static_cast<size_t>(size));
  stream.read(reinterpret_cast<char*>(rOut.data()), static_cast<std::streamsize>(size));
  // A file that shrank after it was measured gives fewer bytes than asked for and fails here,
  // instead of leaving a tail of zeros.
  if (stream.gcount() != static_cast<std::streamsize>(size)) {
    rError = "cannot be read";
    return false;
  }
  return true;
}

namespace assetkinds {
void Add(std::type_index rKind, std::string_view rName, std::string_view rExtension, AnyLoader rLoader) {
  // Registering the same type again replaces its earlier entry.
  Kinds().insert_or_assign(rKind, AssetKind{std::string(rName), std::string(rExtension), std::move(rLoader)});
}
}  // namespace assetkinds

// --- other kinds ---

std::shared_ptr<const void> ResourcesStore::LoadAssetOrError(std::type_index rKind, std::string_view rPath, AssetError& rError) {
  auto kind = Kinds().find(rKind);
  if (kind == Kinds().end()) {
    rError = {"", "", "asset '" + std::string(rPath) + "': no loader is registered for its kind"};
    return nullptr;
  }
  // The kind is part of the key, so one path loaded as two kinds gives two separate entries.
  auto key = std::make_pair(rKind, std::string(rPath));
  if (auto it = mAssets.find(key); it != mAssets.end()) return it->second;
  std::string why;
  const std::optional<fs::path> file = assetfiles::FileOf(mRoot, rPath, kind->second.extension, why);
  if (!file) {
    rError = {"", "", why};
    return nullptr;
  }
  AssetSource source{*file, std::string(rPath), assetfiles::DisplayName(mRoot, rPath, kind->second.extension), this};
  std::error_code error;
  if (!fs::is_regular_file(*file, error)) {
    rError = {source.displayName, "", "no such " + kind->second.name};
    return nullptr;
  }
  std::shared_ptr<const void> loaded = kind->second.loader(source, why);
  if (loaded == nullptr) {
    rError = {source.displayName, "", why.empty() ? "the " + kind->second.name + " loader failed" : why};
    return nullptr;
  }
  // Only a successful load is kept; after a failure the next request tries the file again.
  mAssets.emplace(std::move(key), loaded);
  NoteAdded(ECache::Asset, rPath, rKind);
  return loaded;
}

bool ResourcesStore::LoadAssetForField(std::type_index rKind, std::string_view rPath, std::shared_ptr<const void>& rOut,
                                       FieldReader& rReader) {
  AssetError error;
  rOut = LoadAssetOrError(rKind, rPath, error);
  if (rOut != nullptr) return true;
  return rReader.Fail("cannot load '" + std::string(rPath) + "': " + error.Line());
}

namespace codec {

bool ReadTemplate(const Json& rValue, TemplateRef& rOut, FieldReader& rReader) {
  if (rValue.is_null()) {
    rOut.reset();
    return true;
  }
  if (!rValue.is_string()) return rReader.Fail("expected a resources path of a template, got " + std::string(JsonKindName(rValue)));
  if (rReader.Store() == nullptr) return rReader.Fail("templates cannot be loaded here");
  return rReader.Store()->LoadTemplateForField(rValue.get_ref<const std::string&>(), rOut, rReader);
}

bool ReadTable(const Json& rValue, TableRef& rOut, FieldReader& rReader) {
  if (rValue.is_null()) {
    rOut.reset();
    return true;
  }
  if (!rValue.is_string()) return rReader.Fail("expected a resources path of a table, got " + std::string(JsonKindName(rValue)));
  if (rReader.Store() == nullptr) return rReader.Fail("tables cannot be loaded here");
  return rReader.Store()->LoadTableForField(rValue.get_ref<const std::string&>(), rOut, rReader);
}

// Null is a valid value that clears the handle. A reader without a store can still read null, but
// fails on a path.
bool ReadAsset(const Json& rValue, std::type_index rKind, std::shared_ptr<const void>& rOut, FieldReader& rReader) {
  if (rValue.is_null()) {
    rOut.reset();
    return true;
  }
  if (!rValue.is_string()) return rReader.Fail("expected a resources path, got " + std::string(JsonKindName(rValue)));
  if (rReader.Store() == nullptr) return rReader.Fail("assets cannot be loaded here");
  return rReader.Store()->LoadAssetForField(rKind, rValue.get_ref<const std::string&>(), rOut, rReader);
}

}  // namespace codec
}  // namespace eng
