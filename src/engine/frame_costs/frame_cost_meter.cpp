/*
 * Splits a frame into three spans by storing a clock reading at each mark and subtracting them
 * when the frame is presented. The result goes into a bounded ring, with the scene's name replaced
 * by an index into a list that only grows, so old indices stay valid. Readers get the ring
 * unrolled by age, and the JSON writer uses that same copy.
 */
#include "engine/frame_costs/frame_cost_meter.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

namespace eng {

// A request for 0 frames is raised to 1, so the ring's modulo never divides by zero.
FrameCostMeter::FrameCostMeter(size_t rKept, std::function<double()> rNowMilliseconds)
    : mNow(std::move(rNowMilliseconds)), mKept(std::max<size_t>(1, rKept)) {
  // The cap keeps a very large rKept from taking its memory up front; the ring can still grow to
  // mKept.
  mRing.reserve(std::min(mKept, kDefaultKept));
}

double FrameCostMeter::Now() const {
  if (mNow) return mNow();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FrameCostMeter::Start() {
  // Later marks are reset too, so a skipped one gives a span of 0, not a stale time: Start at 10,
  // WorldDone at 14 and Presented at 16 give 4, 0 and 2.
  mStart = Now();
  mWorldDone = mStart;
  mDrawn = mStart;
}

void FrameCostMeter::WorldDone() {
  mWorldDone = Now();
  mDrawn = mWorldDone;
}

void FrameCostMeter::Drawn() { mDrawn = Now(); }

uint32_t FrameCostMeter::SceneIndex(std::string_view rScene) {
  // Scenes change rarely: the last one is nearly always the one asked for.
  if (!mScenes.empty() && mScenes.back() == rScene) return static_cast<uint32_t>(mScenes.size() - 1);
  const auto found = std::find(mScenes.begin(), mScenes.end(), rScene);
  if (found != mScenes.end()) return static_cast<uint32_t>(found - mScenes.begin());
  mScenes.emplace_back(rScene);
  return static_cast<uint32_t>(mScenes.size() - 1);
}

void FrameCostMeter::Presented(uint64_t rFrame, double rTime, std::string_view rScene) {
  const double end = Now();
  mLast = {rFrame, rTime, SceneIndex(rScene), static_cast<float>(mWorldDone - mStart), static_cast<float>(mDrawn - mWorldDone),
           static_cast<float>(end - mDrawn)};
  if (mRing.size() < mKept) {
    mRing.push_back(mLast);
  } else {
    // Once full, mNext is the oldest entry. With room for 3, frame 4 replaces frame 1 in slot 0
    // and mNext becomes 1, so Kept reads slots 1, 2, 0.
    mRing[mNext] = mLast;
    mNext = (mNext + 1) % mKept;
  }
}

std::vector<FrameCost> FrameCostMeter::Kept() const {
  std::vector<FrameCost> kept;
  kept.reserve(mRing.size());
  kept.insert(kept.end(), mRing.begin() + static_cast<long>(mNext), mRing.end());
  kept.insert(kept.end(), mRing.begin(), mRing.begin() + static_cast<long>(mNext));
  return kept;
}

bool FrameCostMeter::WriteJsonLines(const std::filesystem::path& rFile, std::string& rError) const {
  std::ofstream out(rFile, std::ios::binary | std::ios::trunc);
  if (!out) {
    rError = rFile.string() + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  for (const FrameCost& cost : Kept()) {
    out << nlohmann::json{{"frame", cost.frame}, {"time", cost.time}, {"scene", mScenes[cost.scene]}, {"worldMs", cost.worldMs},
                          {"drawMs", cost.drawMs}, {"presentMs", cost.presentMs}}
               .dump()
        << '\n';
  }
  // Flushing first lets the check below see errors from buffered output.
  out.flush();
  if (!out) {
    rError = rFile.string() + ": writing the frame costs failed (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

}  // namespace eng
