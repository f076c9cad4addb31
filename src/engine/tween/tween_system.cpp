// The tween pool and its pass: stepping records through their loops, completing and ending them,
// and sweeping ended records back onto the free list once no game code of theirs is on the stack.
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/tween/tween_record.h"

namespace eng {
namespace {

// A loop within this many seconds of its end counts as ended. Frame deltas are floats whose sums
// miss round numbers (three frames of 0.1 s add up to a hair under 0.3 s); without the tolerance
// such a tween would finish one frame late.
constexpr double kEndTolerance = 1.0e-6;

// A small RAII counter: Advance refuses to run while game code called from the pool is running.
struct BusyScope {
  explicit BusyScope(TweenPool& rPool) : pool(rPool) { ++pool.busy; }
  ~BusyScope() { --pool.busy; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  TweenPool& pool;
};

TweenRecord* Find(TweenPool& rPool, uint32_t rIndex, uint32_t rGeneration) {
  if (rGeneration == 0 || rIndex >= rPool.records.size()) return nullptr;
  TweenRecord& record = rPool.records[rIndex];
  if (record.generation != rGeneration || record.state != ETweenState::Running) return nullptr;
  return &record;
}

bool IsBackwardLeg(const TweenRecord& rRecord) {
  return rRecord.loopMode == ELoop::Yoyo && rRecord.loopIndex % 2 == 1;
}

// Marks the record ended; its handle stops matching at once.
void End(TweenPool& rPool, TweenRecord& rRecord) {
  rRecord.state = ETweenState::Ended;
  rRecord.generation = rRecord.generation + 1 == 0 ? 1 : rRecord.generation + 1;
  rPool.needsSweep = true;
}

// Ends the tween at the end of its last loop (endless: of its current leg), writing that value and,
// for finite tweens, running the completion action. A dead target ends it quietly instead.
void Complete(TweenPool& rPool, TweenRecord& rRecord) {
  Tracked* target = LiveTweenTarget(rRecord);
  if (target == nullptr) {
    End(rPool, rRecord);
    return;
  }
  const bool finite = rRecord.loops > 0;
  // A yoyo with an even number of loops ends where it started.
  const bool endsAtStart = finite ? rRecord.loopMode == ELoop::Yoyo && rRecord.loops % 2 == 0 : IsBackwardLeg(rRecord);
  // Ended before any game code runs: a setter or action that kills or completes this tween again
  // finds it not running.
  End(rPool, rRecord);
  BusyScope busy(rPool);
  ApplyTween(rRecord, *target, endsAtStart ? 0.0f : 1.0f);
  if (!finite || !rRecord.onComplete) return;
  // Moved out so that its captures go as soon as it returns. The record is not reused before the
  // sweep, so the action may start tweens and kill or complete this one.
  std::function<void()> action = std::move(rRecord.onComplete);
  rRecord.onComplete = nullptr;
  action();
}

void Step(TweenPool& rPool, uint32_t rIndex, double rDelta) {
  TweenRecord& record = rPool.records[rIndex];
  if (record.state != ETweenState::Running) return;
  Tracked* target = LiveTweenTarget(record);
  if (target == nullptr) {
    End(rPool, record);
    return;
  }
  if (rDelta <= 0.0) return;
  record.elapsed += rDelta;
  const double duration = record.duration;
  if (record.elapsed + kEndTolerance >= duration) {
    if (duration <= 0.0) {  // endless tweens need a duration, so this one is finite: done at once
      Complete(rPool, record);
      return;
    }
    // Every loop boundary the delta crossed, at once: the value depends only on the time into the
    // current loop and the parity of the loop count, and only the last boundary can have an action.
    const double crossed = std::floor((record.elapsed + kEndTolerance) / duration);
    if (record.loops > 0 && static_cast<double>(record.loopIndex) + crossed >= static_cast<double>(record.loops)) {
      Complete(rPool, record);
      return;
    }
    if (record.loops > 0) {
      record.loopIndex += static_cast<int64_t>(crossed);
    } else {
      record.loopIndex = (record.loopIndex + static_cast<int64_t>(std::fmod(crossed, 2.0))) % 2;
    }
    // fmod is exact; a time within the tolerance of the boundary starts the new loop at 0.
    record.elapsed = std::max(0.0, std::fmod(record.elapsed + kEndTolerance, duration) - kEndTolerance);
  }
  float progress = static_cast<float>(std::min(record.elapsed / duration, 1.0));
  if (IsBackwardLeg(record)) progress = 1.0f - progress;
  BusyScope busy(rPool);
  ApplyTween(record, *target, Ease(record.ease, progress));
}

void Sweep(TweenPool& rPool) {
  if (!rPool.needsSweep) return;
  rPool.needsSweep = false;
  // First the lists, without running any game code; then the functions are released, whose
  // captures' destructors are game code and may start or kill tweens.
  size_t write = 0;
  for (const uint32_t index : rPool.order) {
    if (rPool.records[index].state == ETweenState::Running) {
      rPool.order[write++] = index;
    } else {
      rPool.records[index].state = ETweenState::Free;
      rPool.releasing.push_back(index);
    }
  }
  rPool.order.resize(write);
  BusyScope busy(rPool);
  for (size_t i = 0; i < rPool.releasing.size(); ++i) {
    TweenRecord& record = rPool.records[rPool.releasing[i]];
    record.setter = std::monostate{};
    record.onComplete = nullptr;
    record.target.Reset();
    rPool.freeSlots.push_back(rPool.releasing[i]);
  }
  rPool.releasing.clear();
}

// Takes a record off the free list, or a new one; the lists grow with the pool so that no later
// sweep needs to allocate.
uint32_t Acquire(TweenPool& rPool) {
  if (!rPool.freeSlots.empty()) {
    const uint32_t index = rPool.freeSlots.back();
    rPool.freeSlots.pop_back();
    return index;
  }
  const uint32_t index = rPool.records.Grow();
  const size_t size = rPool.records.size();
  if (rPool.freeSlots.capacity() < size) {
    rPool.freeSlots.reserve(size * 2);
    rPool.releasing.reserve(size * 2);
    rPool.order.reserve(size * 2);
  }
  return index;
}

std::string DescribeSeconds(float rSeconds) {
  return std::isnan(rSeconds) ? std::string("NaN") : std::to_string(rSeconds);
}

bool IsFinite(const glm::vec4& rValue) {
  return std::isfinite(rValue.x) && std::isfinite(rValue.y) && std::isfinite(rValue.z) && std::isfinite(rValue.w);
}

}  // namespace

// --- handles ---

TweenHandle::TweenHandle(const TweenSystem& rSystem, uint32_t rIndex, uint32_t rGeneration)
    : mSystem(&rSystem), mIndex(rIndex), mGeneration(rGeneration) {}

bool TweenHandle::IsRunning() const {
  TweenSystem* system = mSystem.Get();
  if (system == nullptr) return false;
  // A tween whose target is gone is ended by its next step; it already reads as not running.
  const TweenRecord* record = Find(*system->mPool, mIndex, mGeneration);
  return record != nullptr && IsTweenTargetAlive(*record);
}

void TweenHandle::Kill(bool rComplete) const {
  TweenSystem* system = mSystem.Get();
  if (system == nullptr) return;
  TweenRecord* record = Find(*system->mPool, mIndex, mGeneration);
  if (record == nullptr) return;
  if (rComplete) {
    Complete(*system->mPool, *record);
  } else {
    End(*system->mPool, *record);
  }
}

TweenBuilder& TweenBuilder::SetEase(EEase rEase) {
  TweenSystem* system = mSystem.Get();
  if (system == nullptr) return *this;
  TweenRecord* record = Find(*system->mPool, mIndex, mGeneration);
  if (record == nullptr) return *this;
  if (static_cast<int>(rEase) < 0 || static_cast<int>(rEase) >= kEaseCount) {
    Log::Error("tween SetEase: " + std::to_string(static_cast<int>(rEase)) + " is not an easing; kept " +
                   std::string(EaseName(record->ease)),
               TweenContext(*record));
    return *this;
  }
  record->ease = rEase;
  return *this;
}

TweenBuilder& TweenBuilder::SetLoops(int rCount, ELoop rMode) {
  TweenSystem* system = mSystem.Get();
  if (system == nullptr) return *this;
  TweenRecord* record = Find(*system->mPool, mIndex, mGeneration);
  if (record == nullptr) return *this;
  if (rCount == 0 || rCount < -1) {
    Log::Error("tween SetLoops: loop count " + std::to_string(rCount) + " is neither >= 1 nor -1 (endless); kept " +
                   std::to_string(record->loops),
               TweenContext(*record));
    return *this;
  }
  if (rCount == -1 && record->duration <= 0.0f) {
    Log::Error("tween SetLoops: an endless tween needs a duration above 0 s; kept " + std::to_string(record->loops),
               TweenContext(*record));
    return *this;
  }
  record->loops = rCount;
  record->loopMode = rMode;
  return *this;
}

TweenBuilder& TweenBuilder::OnComplete(std::function<void()> rAction) {
  TweenSystem* system = mSystem.Get();
  if (system == nullptr) return *this;
  if (TweenRecord* record = Find(*system->mPool, mIndex, mGeneration)) record->onComplete = std::move(rAction);
  return *this;
}

// --- the system ---

TweenSystem::TweenSystem() : mPool(std::make_unique<TweenPool>()) {}

TweenSystem::~TweenSystem() = default;

TweenBuilder TweenSystem::Start(TweenRecord&& rRecord, std::string_view rWhat) {
  const char* problem = nullptr;
  std::string detail;
  if (!std::isfinite(rRecord.duration) || rRecord.duration < 0.0f) {
    problem = "duration ";
    detail = DescribeSeconds(rRecord.duration) + " s is not a finite number >= 0";
  } else if (!IsFinite(rRecord.from) || !IsFinite(rRecord.to)) {
    problem = "a start or end value is not a finite number";
  } else if (std::holds_alternative<std::monostate>(rRecord.setter) && rRecord.kind >= ETweenKind::Float) {
    problem = "the value setter (or the getter of its start value) is empty";
  }
  if (problem != nullptr) {
    const SceneObject* context = TweenContext(rRecord);
    std::string line(rWhat);
    if (context != nullptr) line += " on '" + context->Name() + "'";
    Log::Error(line + ": " + problem + detail + "; no tween started", context);
    return {};
  }
  TweenPool& pool = *mPool;
  const uint32_t index = Acquire(pool);
  TweenRecord& record = pool.records[index];
  const uint32_t generation = record.generation;
  record = std::move(rRecord);
  record.generation = generation;
  record.state = ETweenState::Running;
  pool.order.push_back(index);
  return TweenBuilder(*this, index, generation);
}

void TweenSystem::Advance(float rDelta) {
  TweenPool& pool = *mPool;
  if (pool.busy > 0) {
    Log::Error("tweens cannot be advanced from inside a tween's setter or action; the call is ignored");
    return;
  }
  double delta = static_cast<double>(rDelta);
  if (!(delta >= 0.0)) {
    Log::Error("tweens advanced by " + DescribeSeconds(rDelta) + " s; a frame's delta is >= 0, so they stand still");
    delta = 0.0;
  }
  {
    BusyScope busy(pool);
    // Tweens started during the pass are appended past `count` and first step next frame.
    const size_t count = pool.order.size();
    for (size_t i = 0; i < count; ++i) Step(pool, pool.order[i], delta);
  }
  Sweep(pool);
}

void TweenSystem::KillAllOn(const Tracked& rTarget, bool rComplete) {
  TweenPool& pool = *mPool;
  const size_t count = pool.order.size();
  for (size_t i = 0; i < count; ++i) {
    TweenRecord& record = pool.records[pool.order[i]];
    if (record.state != ETweenState::Running || record.target.Get() != &rTarget) continue;
    if (rComplete) {
      Complete(pool, record);
    } else {
      End(pool, record);
    }
  }
}

int TweenSystem::RunningCount() const {
  const TweenPool& pool = *mPool;
  return static_cast<int>(std::count_if(pool.order.begin(), pool.order.end(), [&](uint32_t rIndex) {
    return pool.records[rIndex].state == ETweenState::Running && IsTweenTargetAlive(pool.records[rIndex]);
  }));
}

int TweenSystem::HeldRecordCount() const {
  return static_cast<int>(mPool->records.size() - mPool->freeSlots.size());
}

void TweenSystem::Reserve(size_t rCount) {
  TweenPool& pool = *mPool;
  const size_t freeBefore = pool.freeSlots.size();
  while (pool.records.size() < rCount) pool.freeSlots.push_back(pool.records.Grow());
  // The free list hands out last-in first-out; reversed, the new slots go out in index order.
  std::reverse(pool.freeSlots.begin() + static_cast<std::ptrdiff_t>(freeBefore), pool.freeSlots.end());
  pool.freeSlots.reserve(pool.records.size());
  pool.releasing.reserve(pool.records.size());
  pool.order.reserve(pool.records.size());
}

}  // namespace eng
