/*
 * Grants one prize per panel instance and hands control back to the panel below when it is
 * collected. Opening leads to GrantPrize, which saves the result through GameData and then fills
 * the card; mGranted keeps later openings from paying again. Collecting looks up the reward
 * panel's IMultiplePartUI module, starts it and closes this view.
 */
#include "screens/view_prize_panel.h"

#include <string>
#include <vector>

#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "engine/world.h"
#include "game_flow/game_data.h"
#include "game_flow/skin_data.h"
#include "game_flow/ui_panel.h"
#include "ui_framework/ov_controller.h"

const OV_BindingTable& ViewPrizePanel::GetBindingTable() const {
  static const OV_BindingTable table{Bind(OV_MEMBER(ViewPrizePanel, mGift), "Card/Gift"),
                                     Bind(OV_MEMBER(ViewPrizePanel, mText), "Card/Text"),
                                     Bind(OV_MEMBER(ViewPrizePanel, mFabric), "Card/Fabric")};
  return table;
}

IMultiplePartUI* ViewPrizePanel::FindMultiplePartUI(const OV_Controller& rController) {
  OV_ModuleConnector* complete = rController.GetView<OV_ModuleConnector>(UIPanel::GameCompletePanel);
  if (complete == nullptr || !complete->isOpen) return nullptr;
  for (OV_AbstractModule* module : complete->Modules()) {
    if (auto* part = dynamic_cast<IMultiplePartUI*>(module)) return part;
  }
  return nullptr;
}

void ViewPrizePanel::OnOpenView(const OV_ViewValues& /*rParameters*/) {
  // Saved as soon as it is shown: a prize seen is a prize kept, even if the game stops before collect.
  if (!mGranted) GrantPrize();
}

void ViewPrizePanel::GrantPrize() {
  mGranted = true;
  // These pointers refer into the loaded table, so `table` has to stay in scope until the last use
  // of `skin` below.
  std::vector<const SkinAssetData*> locked;
  const SkinTable table = SkinTable::Load();
  if (table) {
    for (const SkinAssetData& skin : table.data->SkinDatas()) {
      if (!GameData::IsUnlock(skin.index)) locked.push_back(&skin);
    }
  }
  // A table that failed to load ends up here too, as nothing was collected. A balance of 100
  // becomes 250, and mGrantedSkin stays empty.
  if (locked.empty()) {
    GameData::SetPlayerMoney(GameData::PlayerMoney() + kPrizeCoins);
    if (eng::UiText* text = mText.Get()) text->SetText("+" + std::to_string(kPrizeCoins) + " coins!");
    return;
  }
  // The index is used unchecked, so Range must leave out its upper bound: with 3 locked skins the
  // valid results are 0, 1 and 2. The empty list was handled above.
  const SkinAssetData& skin = *locked[static_cast<size_t>(GetWorld().GetRandom().Range(0, static_cast<int>(locked.size())))];
  GameData::UnlockSkin(skin.index);
  GameData::SetCurSelectSkinIndex(skin.index);
  mGrantedSkin = skin.index;
  if (eng::UiImage* gift = mGift.Get()) gift->SetColor(skin.color);
  // The cover won, folded as the store pictures it, beside the gift it came in.
  if (eng::UiImage* fabric = mFabric.Get(); fabric != nullptr && skin.icon != nullptr) {
    fabric->SetSprite(skin.icon);
    fabric->Owner().SetActive(true);
  }
  // A skin without a name is announced by its index, for example "New fabric: #7!".
  if (eng::UiText* text = mText.Get()) text->SetText("New fabric: " + (skin.name.empty() ? "#" + std::to_string(skin.index) : skin.name) + "!");
}

void ViewPrizePanel::OnClickCollectPrizeBtn() {
  OV_ModuleConnector* connector = ViewConnector();
  // A second press while the panel is already closing collects nothing more.
  if (connector == nullptr || !connector->isOpen) return;
  if (OV_Controller* controller = ViewController()) {
    if (IMultiplePartUI* part = FindMultiplePartUI(*controller)) part->OpenMultiplePartUI();
  }
  connector->CloseView();
}
