// Field tables of the UI widgets. Values that a widget would refuse are checked here first, so a bad
// document fails with the widget's reason at the right JSON pointer. Keys of one JSON object are read
// in the order nlohmann::json keeps them (sorted by name); fields that depend on each other are read
// as one block ("rect", "fill", "material") or checked from both sides ("border" and "sprite").
#include "engine/ui/ui_fields.h"

#include <vector>

#include "engine/assets/resources_store.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_fields_internal.h"
#include "engine/ui/ui_sprite_slicing.h"

namespace eng {
namespace {

void RegisterEnums() {
  RegisterEnum<EImageType>("EImageType", {{"Simple", EImageType::Simple}, {"Sliced", EImageType::Sliced}, {"Filled", EImageType::Filled}});
  RegisterEnum<EFillMethod>("EFillMethod",
                            {{"Horizontal", EFillMethod::Horizontal}, {"Vertical", EFillMethod::Vertical}, {"Radial", EFillMethod::Radial}});
  RegisterEnum<EFillOrigin>("EFillOrigin", {{"Left", EFillOrigin::Left},
                                            {"Right", EFillOrigin::Right},
                                            {"Bottom", EFillOrigin::Bottom},
                                            {"Top", EFillOrigin::Top}});
  RegisterEnum<EUiAlign>("EUiAlign", {{"UpperLeft", EUiAlign::UpperLeft},
                                      {"UpperCenter", EUiAlign::UpperCenter},
                                      {"UpperRight", EUiAlign::UpperRight},
                                      {"MiddleLeft", EUiAlign::MiddleLeft},
                                      {"MiddleCenter", EUiAlign::MiddleCenter},
                                      {"MiddleRight", EUiAlign::MiddleRight},
                                      {"LowerLeft", EUiAlign::LowerLeft},
                                      {"LowerCenter", EUiAlign::LowerCenter},
                                      {"LowerRight", EUiAlign::LowerRight}});
  RegisterEnum<ESliderDirection>("ESliderDirection", {{"LeftToRight", ESliderDirection::LeftToRight},
                                                      {"RightToLeft", ESliderDirection::RightToLeft},
                                                      {"BottomToTop", ESliderDirection::BottomToTop},
                                                      {"TopToBottom", ESliderDirection::TopToBottom}});
}

std::shared_ptr<const Sprite> LoadSpriteAsset(const AssetSource& rSource, std::string& rError) {
  std::vector<uint8_t> bytes;
  if (!ReadAssetBytes(rSource.file, kMaxSpriteFileBytes, bytes, rError)) return nullptr;
  std::shared_ptr<Sprite> sprite = DecodeSpritePng(bytes, rSource.path, rError);
  if (sprite == nullptr || !ReadSpriteSlicing(rSource, *sprite, rError)) return nullptr;
  return sprite;
}

}  // namespace

void RegisterUiComponents() {
  RegisterEnums();
  RegisterAssetKind<Sprite>("sprite", ".png", LoadSpriteAsset);
  uifields::RegisterRectAndImage();
  uifields::RegisterControls();
  uifields::RegisterLayout();
}

}  // namespace eng
