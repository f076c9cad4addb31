// What a field read and a field copy see. A FieldReader walks one asset document: it knows the file's
// display name, the JSON pointer (RFC 6901) of the value being read, the objects of the document (for
// references by path) and the resources store (for references to other assets). The first failure is
// kept as an AssetError ("file: pointer: reason"); every read after it is expected to bail out at once.
// A CloneMap is what a field copy sees while a tree is cloned: originals to clones, so references
// that lie inside the cloned tree are re-pointed and the others kept.
// Both live only for the duration of one load or one clone; keep no pointer to them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/handle.h"

namespace eng {

class ResourcesStore;
class SceneObject;

using Json = nlohmann::json;

// One error of an asset: the file, the place in it (a JSON pointer, "(root)" for the pointer of the
// whole document, "line L, column C" for a syntax error, or empty when the file itself is at fault:
// missing, unreadable) and the reason.
struct AssetError {
  std::string file;
  std::string place;
  std::string reason;

  // "file: place: reason", leaving out what is empty (a refused path has neither file nor place),
  // with control bytes written as \xNN so that it stays one printable line.
  std::string Line() const;
};

// "a string", "a number", "an array", ... for messages like "expected a number, got a string".
std::string_view JsonKindName(const nlohmann::json& rValue);

// 'text' in single quotes, for messages. (Built by appending: g++ 12 at -O3 warns falsely about
// `"'" + std::string(...)`.)
std::string Quoted(std::string_view rText);

// Escapes one key for a JSON pointer ("~" -> "~0", "/" -> "~1").
std::string EscapePointerToken(std::string_view rKey);

class FieldReader {
 public:
  FieldReader(std::string rFile, ResourcesStore* rStore) : mFile(std::move(rFile)), mStore(rStore) {}

  // Stays inside one key or index of the pointer while alive.
  class Scope {
   public:
    explicit Scope(FieldReader& rReader, std::string rToken) : mReader(rReader) {
      mReader.mPointer.push_back(std::move(rToken));
    }
    ~Scope() { mReader.mPointer.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    FieldReader& mReader;
  };
  Scope Enter(std::string_view rKey) { return Scope(*this, EscapePointerToken(rKey)); }
  Scope Enter(size_t rIndex) { return Scope(*this, std::to_string(rIndex)); }

  // Keeps the first failure (at the current pointer; "(root)" at the document itself) and returns
  // false, so reads end with `return rReader.Fail(...)`.
  bool Fail(std::string rReason);
  // The same with a place that is not the current pointer (syntax errors, whole-file problems).
  bool FailAt(std::string rPlace, std::string rReason);
  bool Failed() const { return mError.has_value(); }
  const std::optional<AssetError>& Error() const { return mError; }
  std::string Pointer() const;
  const std::string& File() const { return mFile; }
  ResourcesStore* Store() const { return mStore; }

  // Keeps an error found in another document as this one's failure (a template placed here that is
  // broken in itself is reported where its fault is written) and returns false.
  bool Adopt(AssetError rError);

  // The objects references resolve against. A template has one root, named "/" and the start of every
  // path; a scene has several roots and paths start with a root's name. Without a document (a data
  // table) references are refused.
  void SetDocument(std::vector<SceneObject*> rRoots, bool rSingleRoot);
  // The object whose fields are being read: a path that starts with "." or ".." walks from it ("../Body"
  // is a sibling of that object; in a scene, ".." above a root reaches the other roots).
  void SetBase(SceneObject* rObject) { mBase = rObject; }
  // The object at a document path, or nullptr after failing with the reason.
  SceneObject* ResolvePath(std::string_view rPath);

  // The saved pointer lets the loader come back to a component after the whole tree is built.
  const std::vector<std::string>& PointerTokens() const { return mPointer; }
  void SetPointerTokens(std::vector<std::string> rTokens) { mPointer = std::move(rTokens); }

 private:
  std::string mFile;
  ResourcesStore* mStore;
  std::vector<std::string> mPointer;
  std::optional<AssetError> mError;
  // The part of ResolvePath that starts at the document's roots.
  SceneObject* ResolveFromRoots(std::string_view rPath, std::string_view rWritten);
  SceneObject* ResolveRelative(std::string_view rPath);

  std::vector<SceneObject*> mRoots;
  SceneObject* mBase = nullptr;
  bool mSingleRoot = true;
  bool mHasDocument = false;
};

class CloneMap {
 public:
  // Room for rCount entries without growing (the cloner counts the tree first).
  void Reserve(size_t rCount);
  void Add(const Tracked& rOriginal, Tracked& rClone);
  // The clone of rOriginal, or nullptr when it lies outside the cloned tree.
  Tracked* CloneOf(const Tracked* rOriginal) const;
  // A handle into the cloned tree is re-pointed to the clone; any other handle is kept as it is.
  template <class T>
  Ref<T> Remap(const Ref<T>& rRef) const {
    const T* target = rRef.Get();
    if (target == nullptr) return rRef;
    if (Tracked* clone = CloneOf(target)) return Ref<T>(dynamic_cast<T*>(clone));
    return rRef;
  }

 private:
  // Open addressing in one block (a power of two, at most half full): a clone of a few hundred
  // objects costs one allocation here instead of one per entry.
  size_t SlotOf(const Tracked* rOriginal) const;

  std::vector<std::pair<const Tracked*, Tracked*>> mSlots;
  size_t mCount = 0;
};

}  // namespace eng
