/*
 * Does the checks and bookkeeping behind the AddListener, RemoveListener and Broadcast templates,
 * which know a listener's signature while this code sees only its type_index and name. An add
 * passes OnListenerAdding and is then stored; a removal passes OnListenerRemoving, is stored, and
 * ends in OnListenerRemoved. Both checks throw before a stored callback is changed.
 */
#include "game_flow/event_center.h"

std::string GameEventTypeName(GameEventType rType) {
  switch (rType) {
    case GameEventType::UseCoin: return "UseCoin";
    case GameEventType::SkinPanelAdsAddCoin: return "SkinPanelAdsAddCoin";
    case GameEventType::UpdateCoinTxt: return "UpdateCoinTxt";
    case GameEventType::OnClosedStorePanel: return "OnClosedStorePanel";
    case GameEventType::SkinPanelCloseBtnClick: return "SkinPanelCloseBtnClick";
    case GameEventType::UnlockSkinItem: return "UnlockSkinItem";
    case GameEventType::SkinItemClick: return "SkinItemClick";
  }
  return std::to_string(static_cast<int>(rType));
}

std::map<GameEventType, EventCenter::Slot>& EventCenter::Table() {
  static std::map<GameEventType, Slot> table;
  return table;
}

EventCenter::Slot& EventCenter::OnListenerAdding(GameEventType rType, const std::type_info& rType2,
                                                 const std::string& rTypeName) {
  auto& table = Table();
  auto it = table.find(rType);
  if (it != table.end() && it->second.value && it->second.type != std::type_index(rType2)) {
    throw EventCenterError("尝试为事件" + GameEventTypeName(rType) + "添加不同类型的委托，当前事件所对应的委托是" +
                           it->second.typeName + "，要添加的委托类型为" + rTypeName);
  }
  // Reached only after the check, so a refused add creates no entry. The caller may keep the
  // reference, as inserting into a std::map does not move its elements.
  return table[rType];
}

void EventCenter::OnListenerRemoving(GameEventType rType, const Slot& rSlot, const std::type_info& rType2,
                                     const std::string& rTypeName) {
  if (!rSlot.value) {
    throw EventCenterError("移除监听错误：事件" + GameEventTypeName(rType) + "没有对应的委托");
  }
  // Must pass before RemoveListener casts the void pointer back: treating a stored
  // CallBack<std::string> as a CallBack<int> would be undefined behaviour.
  if (rSlot.type != std::type_index(rType2)) {
    throw EventCenterError("移除监听错误：尝试为事件" + GameEventTypeName(rType) + "移除不同类型的委托，当前委托类型为" +
                           rSlot.typeName + "，要移除的委托类型为" + rTypeName);
  }
}

// Removing the last listener leaves a null value. Erasing that entry makes a later Broadcast
// return quietly instead of throwing.
void EventCenter::OnListenerRemoved(GameEventType rType) {
  auto it = Table().find(rType);
  if (it != Table().end() && !it->second.value) Table().erase(it);
}

void EventCenter::ClearAllListener() { Table().clear(); }

bool EventCenter::HasKey(GameEventType rType) { return Table().count(rType) != 0; }
