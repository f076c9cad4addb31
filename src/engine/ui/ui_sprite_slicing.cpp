/*
 * Loads the optional border file that belongs to a sprite's picture. ReadSpriteSlicing finds the
 * file, parses it and hands its border block to ReadBorder, then passes the finished border to the
 * sprite. One FieldReader travels through all these steps and keeps the error that ends up in
 * rError.
 */
#include "engine/ui/ui_sprite_slicing.h"

#include <array>
#include <system_error>

#include "engine/assets/asset_files.h"
#include "engine/assets/resources_store.h"
#include "engine/ui/ui_fields_internal.h"
#include "engine/ui/ui_sprite.h"

namespace eng {
namespace {

constexpr std::string_view kSlicingExtension = ".sprite.json";

bool ReadBorder(const Json& rValue, glm::vec4& rBorder, FieldReader& rReader) {
  // The engine's order is (left, bottom, right, top); the file names every side, so nobody has to
  // remember that order.
  constexpr std::array<std::string_view, 4> kSides = {"left", "bottom", "right", "top"};
  // Records which sides were present, since a missing side and a side given as 0 would look the
  // same in rBorder.
  std::array<bool, 4> given{};
  const bool read = uifields::ReadBlock(rValue, "a border", {"left", "bottom", "right", "top"}, rReader,
                                        [&](const std::string& rKey, const Json& rSide) {
                                          // The search has no end test, so it relies on ReadBlock
                                          // passing on only the four listed keys. "bottom" stops
                                          // at index 1 and fills rBorder[1].
                                          size_t index = 0;
                                          while (kSides[index] != rKey) ++index;
                                          given[index] = true;
                                          return codec::ReadFloat(rSide, rBorder[static_cast<int>(index)], rReader);
                                        });
  if (!read) return false;
  for (size_t i = 0; i < kSides.size(); ++i) {
    if (!given[i]) return rReader.Fail("the border needs all four sides; '" + std::string(kSides[i]) + "' is missing");
  }
  return true;
}

}  // namespace

bool ReadSpriteSlicing(const AssetSource& rSource, Sprite& rSprite, std::string& rError) {
  std::filesystem::path file = rSource.file;
  std::string display = rSource.displayName;
  if (rSource.store != nullptr) {
    // Checked like any asset file: a slicing file that is a link out of the asset folder is refused.
    std::string why;
    const auto checked = assetfiles::FileOf(rSource.store->Root(), rSource.path, kSlicingExtension, why);
    if (!checked) {
      rError = why;
      return false;
    }
    file = *checked;
    display = assetfiles::DisplayName(rSource.store->Root(), rSource.path, kSlicingExtension);
  } else {
    // Without a store the path is built from the picture's own: ButtonGreen.png gives
    // ButtonGreen.sprite.json.
    file.replace_extension(kSlicingExtension);
    display = file.string();
  }
  std::error_code error;
  // A missing file counts as success and leaves rSprite untouched.
  if (!std::filesystem::exists(file, error)) return true;
  FieldReader reader(display, rSource.store);
  const std::optional<Json> document = assetfiles::ParseFile(file, reader);
  glm::vec4 border(0.0f);
  const bool read = document && uifields::ReadBlock(*document, "a sprite's slicing", {"border"}, reader,
                                                    [&](const std::string&, const Json& rValue) {
                                                      if (!ReadBorder(rValue, border, reader)) return false;
                                                      // The sprite is reached only after all four sides
                                                      // were read, so an incomplete border never gets to
                                                      // it.
                                                      if (auto problem = rSprite.SetBorder(border)) return reader.Fail(*problem);
                                                      return true;
                                                    });
  // Each failure above must leave its error in reader, because Error() is dereferenced here.
  if (!read) {
    rError = "its slicing file is refused: " + reader.Error()->Line();
    return false;
  }
  return true;
}

}  // namespace eng
