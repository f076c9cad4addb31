// Inside the tween module only: the pooled tween record and the pool, shared by the system
// (tween_system.cpp), the creating calls (tween_create.cpp) and the value writers (tween_apply.cpp).
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <functional>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/handle.h"
#include "engine/tween/tween_system.h"

namespace eng {

enum class ETweenKind : uint8_t {
  Move, MoveY, Scale, ScaleY, RotateWorld, RotateLocal, SpinWorld, SpinLocal, Float, Vec2, Vec3,
};

// What the target Ref names, so liveness can also honour a requested destruction.
enum class ETweenTarget : uint8_t { Object, Component, Other };

// Free: on the free list. Running: advancing. Ended: completed or killed, its handle already reads
// as not running; its functions are kept until the sweep, as one of them may be on the stack.
enum class ETweenState : uint8_t { Free, Running, Ended };

using TweenSetter = std::variant<std::monostate, std::function<void(float)>, std::function<void(glm::vec2)>,
                                 std::function<void(glm::vec3)>>;

struct TweenRecord {
  uint32_t generation = 1;  // bumped when the tween ends, so old handles stop matching
  ETweenState state = ETweenState::Free;
  ETweenKind kind = ETweenKind::Move;
  ETweenTarget targetKind = ETweenTarget::Object;
  EEase ease = EEase::OutQuad;
  ELoop loopMode = ELoop::Restart;
  int loops = 1;           // -1: endless
  int64_t loopIndex = 0;   // loops finished; for endless tweens only its parity is kept
  float duration = 0.0f;
  double elapsed = 0.0;    // seconds into the current loop
  Ref<Tracked> target;
  // Quaternions are stored as (x, y, z, w); other kinds use the leading components.
  glm::vec4 from{0.0f};
  glm::vec4 to{0.0f};
  TweenSetter setter;
  std::function<void()> onComplete;
};

// Records in fixed chunks: a record never moves once made, so it stays valid while a setter or
// action it runs starts new tweens, and records started one after another lie side by side.
class TweenRecords {
 public:
  static constexpr uint32_t kChunkBits = 8;
  static constexpr uint32_t kChunkSize = 1u << kChunkBits;

  TweenRecord& operator[](uint32_t rIndex) { return (*mChunks[rIndex >> kChunkBits])[rIndex & (kChunkSize - 1)]; }
  const TweenRecord& operator[](uint32_t rIndex) const {
    return (*mChunks[rIndex >> kChunkBits])[rIndex & (kChunkSize - 1)];
  }
  uint32_t size() const { return mSize; }
  // Makes one more record (a whole chunk at a time) and returns its index.
  uint32_t Grow() {
    if (mSize == mChunks.size() * kChunkSize) mChunks.push_back(std::make_unique<std::array<TweenRecord, kChunkSize>>());
    return mSize++;
  }

 private:
  std::vector<std::unique_ptr<std::array<TweenRecord, kChunkSize>>> mChunks;
  uint32_t mSize = 0;
};

struct TweenPool {
  TweenRecords records;
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> order;      // running and not yet swept records, in start order
  std::vector<uint32_t> releasing;  // scratch of the sweep
  int busy = 0;                     // > 0 while a pass or a kill runs game code; Advance refuses then
  bool needsSweep = false;
};

// tween_apply.cpp
// The target, or nullptr once it is destroyed or its destruction was requested.
Tracked* LiveTweenTarget(const TweenRecord& rRecord);
inline bool IsTweenTargetAlive(const TweenRecord& rRecord) { return LiveTweenTarget(rRecord) != nullptr; }
// The scene object to name in log lines about this tween, if any.
const SceneObject* TweenContext(const TweenRecord& rRecord);
// Writes the value at eased share rEased of the way from `from` to `to` into rTarget, the live
// target of the record.
void ApplyTween(TweenRecord& rRecord, Tracked& rTarget, float rEased);

}  // namespace eng
