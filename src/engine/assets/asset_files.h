// Internal to the assets module: resources paths to files, and files to parsed JSON.
// A resources path is relative to the asset folder, "/"-separated, without an extension
// ("UIPrefabs/BeginPanel"); one that could leave the folder is refused before any file is touched,
// and the resolved file (symbolic links followed) must still lie inside the folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/field_reader.h"

namespace eng::assetfiles {

// The largest JSON document read (scene, template, table, clip, material, project). The largest the
// game ships is its shop scene at 27 KB, a generated level is a few KB; a document of more than this
// is a mistake or an attack, refused from its size before a byte of it is read into memory.
constexpr uint64_t kMaxDocumentBytes = uint64_t{8} << 20;
// The deepest nesting of arrays and objects a document may have. An object of a scene sits two levels
// below its parent (the "children" array, then the object) and its fields a few more, so the tree
// builder's 128 levels of objects fit; the bound keeps every recursive walk of the parsed value
// (copies, comparisons, the builder) off the end of the stack.
constexpr size_t kMaxDocumentNesting = 512;

// The file of rPath with rExtension below rRoot (a canonical folder), or none with the reason in rError.
std::optional<std::filesystem::path> FileOf(const std::filesystem::path& rRoot, std::string_view rPath,
                                            std::string_view rExtension, std::string& rError);

// How messages name an asset file: the asset folder's own name, then the path ("assets/Scenes/1.json").
std::string DisplayName(const std::filesystem::path& rRoot, std::string_view rPath, std::string_view rExtension);

// Reads and parses a JSON file; on failure the reader holds the error (syntax errors by line and
// column). A key written twice in one object is an error at its JSON pointer, at any depth; so is a
// value nested deeper than kMaxDocumentNesting. A file larger than kMaxDocumentBytes is refused unread.
std::optional<Json> ParseFile(const std::filesystem::path& rFile, FieldReader& rReader);
// The same for text already in memory (asset_parse.cpp).
std::optional<Json> ParseText(const std::string& rText, FieldReader& rReader);

}  // namespace eng::assetfiles
