/*
 * Backs weak handles with one table of slots. Building a Tracked claims a slot and raises its
 * generation; destroying it clears the target and frees the slot for reuse. A handle resolves only
 * while its generation matches the slot's.
 */
#include "engine/handle.h"

#include <vector>

namespace eng {
namespace {

struct Slot {
  Tracked* target = nullptr;
  uint32_t generation = 0;
};

struct SlotTable {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
  uint32_t live = 0;
};

SlotTable& Table() {
  static SlotTable table;
  return table;
}

}  // namespace

Tracked::Tracked() {
  SlotTable& table = Table();
  if (table.freeSlots.empty()) {
    mSlot = static_cast<uint32_t>(table.slots.size());
    table.slots.push_back({});
  } else {
    mSlot = table.freeSlots.back();
    table.freeSlots.pop_back();
  }
  Slot& slot = table.slots[mSlot];
  // Generation 0 is reserved for "none"; wrap-around after 4 billion reuses of one slot skips it.
  slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
  slot.target = this;
  mGeneration = slot.generation;
  ++table.live;
}

Tracked::~Tracked() {
  SlotTable& table = Table();
  // The generation stays as it is, so until reuse an old handle still matches it but finds a null
  // target; after reuse the numbers differ.
  table.slots[mSlot].target = nullptr;
  table.freeSlots.push_back(mSlot);
  --table.live;
}

Tracked* Tracked::Lookup(uint32_t rSlot, uint32_t rGeneration) {
  const SlotTable& table = Table();
  if (rSlot >= table.slots.size()) return nullptr;
  const Slot& slot = table.slots[rSlot];
  return slot.generation == rGeneration ? slot.target : nullptr;
}

uint32_t Tracked::LiveCount() { return Table().live; }

}  // namespace eng
