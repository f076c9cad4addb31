#include "engine/world_system.h"

namespace eng {

void WorldSystems::Add(std::type_index rType, std::unique_ptr<WorldSystem> rSystem) {
  const FrameStageMask stages = rSystem->Stages();
  mEntries.push_back({rType, std::move(rSystem), stages});
  for (size_t stage = 0; stage < static_cast<size_t>(EFrameStage::Count); ++stage) {
    if ((stages & (FrameStageMask{1} << stage)) != 0) mByStage[stage].push_back(mEntries.size() - 1);
  }
}

void WorldSystems::Run(EFrameStage rStage, float rDelta) {
  const std::vector<size_t>& order = mByStage[static_cast<size_t>(rStage)];
  // A system added during the pass is appended past `count` and waits for the next pass.
  const size_t count = order.size();
  for (size_t i = 0; i < count; ++i) mEntries[order[i]].system->RunStage(rStage, rDelta);
}

void WorldSystems::Clear() {
  for (auto& byStage : mByStage) byStage.clear();
  while (!mEntries.empty()) mEntries.pop_back();
}

}  // namespace eng
