// The layering rule of spread cloth, over the list of open rolls in the order they were opened.
// rLists(a, b) says whether roll a lists roll b among the rolls lying above it (its HigherClothes).
//   MayRollBack: the roll at rPosition may be rolled back when, for every roll X listed at rPosition
//     or later (the roll itself first, then every roll opened after it), neither X lists the roll
//     nor the roll lists X. Overlapping rolls come back off in the reverse of their opening order;
//     rolls that do not overlap come back off at any time.
//   InLayeringOrder: no listed roll has one of the rolls above it listed before it (a roll above it
//     that is not open, or was opened after it, is fine).
// Plain functions over any roll handle, so the rule is tested as tables of opening orders.
#pragma once

#include <cstddef>
#include <span>

template <class TRoll, class TLists>
bool MayRollBack(std::span<const TRoll> rOpened, size_t rPosition, TLists rLists) {
  if (rPosition >= rOpened.size()) return false;
  const TRoll& roll = rOpened[rPosition];
  for (size_t i = rPosition; i < rOpened.size(); ++i) {
    if (rLists(rOpened[i], roll) || rLists(roll, rOpened[i])) return false;
  }
  return true;
}

template <class TRoll, class TLists>
bool InLayeringOrder(std::span<const TRoll> rOpened, TLists rLists) {
  for (size_t i = 0; i < rOpened.size(); ++i) {
    for (size_t before = 0; before < i; ++before) {
      if (rLists(rOpened[i], rOpened[before])) return false;
    }
  }
  return true;
}
