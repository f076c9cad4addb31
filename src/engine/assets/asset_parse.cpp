// JSON text to a document, refusing what the plain parser lets through: a key written twice in one
// object (the plain parser keeps the last value without a word, so a second "DontDestroy" would
// silently win). The document is built from the parser's event stream, which costs no more than the
// library's own builder: each key is inserted once, and an insertion that finds the key taken is the
// duplicate.
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_files.h"

namespace eng::assetfiles {
namespace {

class DocumentBuilder {
 public:
  explicit DocumentBuilder(Json& rRoot) : mRoot(rRoot) {}

  bool null() { return Put(nullptr) != nullptr; }
  bool boolean(bool rValue) { return Put(rValue) != nullptr; }
  bool number_integer(Json::number_integer_t rValue) { return Put(rValue) != nullptr; }
  bool number_unsigned(Json::number_unsigned_t rValue) { return Put(rValue) != nullptr; }
  bool number_float(Json::number_float_t rValue, const std::string&) { return Put(rValue) != nullptr; }
  bool string(std::string& rValue) { return Put(std::move(rValue)) != nullptr; }
  bool binary(Json::binary_t& rValue) { return Put(std::move(rValue)) != nullptr; }

  bool start_object(std::size_t) {
    if (TooDeep()) return false;
    mOpen.push_back({Put(Json::value_t::object), nullptr});
    return true;
  }
  bool key(std::string& rKey) {
    Open& object = mOpen.back();
    auto [it, inserted] = object.value->get_ref<Json::object_t&>().try_emplace(std::move(rKey), nullptr);
    if (!inserted) {
      mDuplicate = PointerTo(it->first);
      mDuplicateKey = it->first;
      return false;
    }
    object.key = &it->first;
    mSlot = &it->second;
    return true;
  }
  bool end_object() {
    mOpen.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    if (TooDeep()) return false;
    mOpen.push_back({Put(Json::value_t::array), nullptr});
    return true;
  }
  bool end_array() {
    mOpen.pop_back();
    return true;
  }

  bool parse_error(std::size_t rPosition, const std::string&, const nlohmann::detail::exception& rError) {
    mErrorByte = rPosition;
    mErrorText = rError.what();
    return false;
  }

  // After a failed parse: the duplicate key's pointer and name, or the parser's message.
  const std::optional<std::string>& Duplicate() const { return mDuplicate; }
  // After a failed parse: the pointer of the value that opened one level too many.
  const std::optional<std::string>& Deep() const { return mDeep; }
  const std::string& DuplicateKey() const { return mDuplicateKey; }
  size_t ErrorByte() const { return mErrorByte; }
  const std::string& ErrorText() const { return mErrorText; }

 private:
  // An object or array being filled; for an object, the key its newest value sits under.
  struct Open {
    Json* value;
    const std::string* key;
  };

  // Places a value where the parser is: the root, the next element of an array, or under the key
  // just read. The pointers stay valid while the container is open: nothing is added beside an open
  // value until it closes.
  template <class V>
  Json* Put(V&& rValue) {
    if (mOpen.empty()) {
      mRoot = Json(std::forward<V>(rValue));
      return &mRoot;
    }
    Json& container = *mOpen.back().value;
    if (container.is_array()) {
      auto& array = container.get_ref<Json::array_t&>();
      array.emplace_back(std::forward<V>(rValue));
      return &array.back();
    }
    *mSlot = Json(std::forward<V>(rValue));
    return mSlot;
  }

  // A new array or object would nest past the bound: keep where, and stop the parse.
  bool TooDeep() {
    if (mOpen.size() < kMaxDocumentNesting) return false;
    mDeep = PointerToNext();
    return true;
  }

  // The JSON pointer of the value about to be placed in the innermost open container.
  std::string PointerToNext() const {
    std::string pointer;
    for (size_t i = 0; i < mOpen.size(); ++i) {
      const Open& open = mOpen[i];
      pointer += '/';
      if (open.value->is_array()) {
        // An outer array is filling its last element; the innermost one is about to add one.
        const size_t filled = open.value->size();
        pointer += std::to_string(i + 1 == mOpen.size() ? filled : filled - 1);
      } else {
        pointer += EscapePointerToken(*open.key);
      }
    }
    return pointer;
  }

  // The JSON pointer of rKey inside the innermost open object.
  std::string PointerTo(const std::string& rKey) const {
    std::string pointer;
    for (size_t i = 0; i + 1 < mOpen.size(); ++i) {
      pointer += '/';
      const Open& open = mOpen[i];
      if (open.value->is_array()) {
        pointer += std::to_string(open.value->size() - 1);
      } else {
        pointer += EscapePointerToken(*open.key);
      }
    }
    pointer += '/';
    pointer += EscapePointerToken(rKey);
    return pointer;
  }

  Json& mRoot;
  std::vector<Open> mOpen;
  Json* mSlot = nullptr;
  std::optional<std::string> mDuplicate;
  std::string mDuplicateKey;
  std::optional<std::string> mDeep;
  size_t mErrorByte = 0;
  std::string mErrorText;
};

}  // namespace

std::optional<Json> ParseText(const std::string& rText, FieldReader& rReader) {
  Json document;
  DocumentBuilder builder(document);
  bool parsed = false;
  try {
    parsed = Json::sax_parse(rText, &builder);
  } catch (const Json::exception& rError) {
    rReader.FailAt("", std::string("malformed JSON: ") + rError.what());
    return std::nullopt;
  }
  if (parsed) return document;
  if (builder.Deep()) {
    rReader.FailAt(*builder.Deep(), "arrays and objects nest deeper than " + std::to_string(kMaxDocumentNesting) +
                                        " levels here; no document of the game needs that many");
    return std::nullopt;
  }
  if (builder.Duplicate()) {
    rReader.FailAt(*builder.Duplicate(), "the key " + Quoted(builder.DuplicateKey()) +
                                             " is written twice in one object; write each key once");
    return std::nullopt;
  }
  // The library's messages read "[json.exception.parse_error.101] parse error at line 3, column 7:
  // syntax error while parsing ..."; keep the position and the reason, drop the prefix. Messages
  // without a line ("number overflow ...") get the byte offset.
  static const std::regex kPosition(R"(at line (\d+), column (\d+): (.*))");
  static const std::regex kPrefix(R"(^\[json\.exception\.[a-z_]+\.\d+\] )");
  std::smatch match;
  const std::string& message = builder.ErrorText();
  if (std::regex_search(message, match, kPosition)) {
    rReader.FailAt("line " + match[1].str() + ", column " + match[2].str(), "malformed JSON: " + match[3].str());
  } else {
    rReader.FailAt("byte " + std::to_string(builder.ErrorByte()), "malformed JSON: " + std::regex_replace(message, kPrefix, ""));
  }
  return std::nullopt;
}

}  // namespace eng::assetfiles
