/*
 * Keeps the position and first error of a document read, resolves object references, and maps
 * originals to their clones. FieldReader holds a stack of pointer tokens for the place being read;
 * Fail stores that place with the reason, and AssetError::Line renders the error as one line.
 * ResolvePath works only after SetDocument, and walks either from the document's roots or from
 * mBase. CloneMap is a separate open-addressing hash table keyed by the original's address.
 */
#include "engine/assets/field_reader.h"

#include <cstdint>

#include "engine/scene_object.h"
#include "engine/terminal_text.h"

namespace eng {

std::string AssetError::Line() const {
  std::string line = file;
  if (!line.empty()) line += ": ";
  if (!place.empty()) {
    line += place;
    line += ": ";
  }
  line += reason;
  // Keys, names and paths in the reason are the document's own text: "a\nb" is a valid JSON key,
  // and its newline must not split the line or reach a terminal as a control byte.
  return EscapeForTerminal(line);
}

std::string_view JsonKindName(const nlohmann::json& rValue) {
  switch (rValue.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded: break;
  }
  return "an unreadable value";
}

std::string Quoted(std::string_view rText) {
  std::string quoted;
  quoted.reserve(rText.size() + 2);
  quoted += '\'';
  quoted += rText;
  quoted += '\'';
  return quoted;
}

// In a JSON Pointer '/' separates tokens and '~' starts an escape, so the key "a/b~c" becomes
// "a~1b~0c". Going character by character keeps an added '~' from being escaped again.
std::string EscapePointerToken(std::string_view rKey) {
  std::string token;
  token.reserve(rKey.size());
  for (const char c : rKey) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return token;
}

// The capacity is a power of two, as SlotOf's mask requires, and at least twice rCount: 20 entries
// give 64 slots. Growing changes the mask, so the entries are added anew. They fill at most half
// of the new table, so these Add calls do not call Reserve again.
void CloneMap::Reserve(size_t rCount) {
  size_t capacity = 16;
  while (capacity < rCount * 2) capacity *= 2;
  if (capacity <= mSlots.size()) return;
  std::vector<std::pair<const Tracked*, Tracked*>> old = std::move(mSlots);
  mSlots.assign(capacity, {nullptr, nullptr});
  mCount = 0;
  for (const auto& [original, clone] : old) {
    if (original != nullptr) Add(*original, *clone);
  }
}

// Probes onward from the hashed slot to the original or the first free slot. The table must not be
// empty, or the mask would wrap, and must have a free slot, or a search for an absent address
// would not end; Add keeps at least half of the slots free.
size_t CloneMap::SlotOf(const Tracked* rOriginal) const {
  // Fibonacci hashing of the address; heap addresses differ little in their low bits.
  const auto key = reinterpret_cast<uintptr_t>(rOriginal) >> 4;
  const size_t mask = mSlots.size() - 1;
  size_t slot = static_cast<size_t>(key * 0x9E3779B97F4A7C15ull) & mask;
  while (mSlots[slot].first != nullptr && mSlots[slot].first != rOriginal) slot = (slot + 1) & mask;
  return slot;
}

void CloneMap::Add(const Tracked& rOriginal, Tracked& rClone) {
  if ((mCount + 1) * 2 > mSlots.size()) Reserve(mCount + 1);
  auto& entry = mSlots[SlotOf(&rOriginal)];
  // Adding an original again replaces its clone and leaves the count alone.
  if (entry.first == nullptr) ++mCount;
  entry = {&rOriginal, &rClone};
}

Tracked* CloneMap::CloneOf(const Tracked* rOriginal) const {
  if (mSlots.empty() || rOriginal == nullptr) return nullptr;
  // An unknown original ends at a free slot, whose second is null, so a miss needs no test of its
  // own.
  return mSlots[SlotOf(rOriginal)].second;
}

bool FieldReader::Fail(std::string rReason) {
  std::string pointer = Pointer();
  return FailAt(pointer.empty() ? "(root)" : std::move(pointer), std::move(rReason));
}

// Later errors are dropped, so callers may fail again on the way out without hiding the first
// cause. The constant false lets a reader fail and return in one statement.
bool FieldReader::FailAt(std::string rPlace, std::string rReason) {
  if (!mError) mError = AssetError{mFile, std::move(rPlace), std::move(rReason)};
  return false;
}

std::string FieldReader::Pointer() const {
  std::string pointer;
  for (const std::string& token : mPointer) {
    pointer += '/';
    pointer += token;
  }
  return pointer;
}

void FieldReader::SetDocument(std::vector<SceneObject*> rRoots, bool rSingleRoot) {
  mRoots = std::move(rRoots);
  mSingleRoot = rSingleRoot;
  mHasDocument = true;
}

bool FieldReader::Adopt(AssetError rError) {
  if (!mError) mError = std::move(rError);
  return false;
}

namespace {

bool IsRelativePath(std::string_view rPath) {
  return rPath == "." || rPath == ".." || rPath.starts_with("./") || rPath.starts_with("../");
}

}  // namespace

SceneObject* FieldReader::ResolvePath(std::string_view rPath) {
  if (!mHasDocument) {
    Fail("reference " + Quoted(rPath) + ": references to objects are not allowed here");
    return nullptr;
  }
  if (rPath.empty()) {
    Fail("a reference needs a path (\"/\" is the document's root)");
    return nullptr;
  }
  if (IsRelativePath(rPath)) return ResolveRelative(rPath);
  return ResolveFromRoots(rPath, rPath);
}

// rWritten is the path as the document has it, kept for messages, because ResolveRelative may pass
// only the remainder as rPath.
SceneObject* FieldReader::ResolveFromRoots(std::string_view rPath, std::string_view rWritten) {
  const std::string quoted = Quoted(rWritten);
  // "/" names the root; a leading "/" before a path is allowed and changes nothing.
  std::string_view rest = rPath;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (mSingleRoot) {
    SceneObject* found = mRoots.empty() ? nullptr : mRoots.front()->Find(rest);
    if (found == nullptr) Fail("reference " + quoted + " points to no object");
    return found;
  }
  if (rest.empty()) {
    Fail("reference " + quoted + ": a scene has no single root; start the path with a root's name");
    return nullptr;
  }
  const size_t slash = rest.find('/');
  const std::string_view rootName = rest.substr(0, slash);
  // A failed lookup moves on to the next root of the same name: with two roots "A", the path "A/B"
  // finds the first that has a "B".
  for (SceneObject* root : mRoots) {
    if (root->Name() != rootName) continue;
    SceneObject* found = slash == std::string_view::npos ? root : root->Find(rest.substr(slash + 1));
    if (found != nullptr) return found;
  }
  Fail("reference " + quoted + " points to no object");
  return nullptr;
}

SceneObject* FieldReader::ResolveRelative(std::string_view rPath) {
  const std::string quoted = Quoted(rPath);
  if (mBase == nullptr) {
    Fail("reference " + quoted + ": a relative path needs an object to start from");
    return nullptr;
  }
  SceneObject* node = mBase;
  size_t start = 0;
  while (start <= rPath.size()) {
    size_t end = rPath.find('/', start);
    if (end == std::string_view::npos) end = rPath.size();
    const std::string_view segment = rPath.substr(start, end - start);
    start = end + 1;
    // Empty segments and "." stay on the same object, so "./A//B" walks like "A/B".
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (node->Parent() != nullptr) {
        node = node->Parent();
        continue;
      }
      // Above a root: a template has nothing there; a scene has its other roots.
      if (mSingleRoot) {
        Fail("reference " + quoted + " climbs above the template's root");
        return nullptr;
      }
      // When nothing follows the "..", start is one past the end, where substr would throw. From
      // the scene root "A", the path "../B/C" leaves "B/C", which is looked up among all the
      // roots; a rest that is itself relative has nowhere to climb and fails.
      const std::string_view rest = start <= rPath.size() ? rPath.substr(start) : std::string_view();
      if (rest.empty() || rest == "." || IsRelativePath(rest)) {
        Fail("reference " + quoted + " climbs above the scene's roots");
        return nullptr;
      }
      return ResolveFromRoots(rest, rPath);
    }
    SceneObject* next = node->Find(segment);
    if (next == nullptr) {
      Fail("reference " + quoted + " points to no object");
      return nullptr;
    }
    node = next;
  }
  return node;
}

}  // namespace eng
