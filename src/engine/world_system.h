// Systems the World owns: work that runs over many objects each frame (the UI pointer system, the cloth
// solver, animators, particle systems, the render list) lives in one object per World, created with
// the World on first request and destroyed with it, never in a process-wide table.
//
// A system says which stages of the frame it runs in (EFrameStage, in the order of frame_loop.h); the
// World calls RunStage for each of them, systems of one stage in the order they were added. Systems
// are found by type: `World::Systems().Get<T>()` answers the World's T or nullptr, `Ensure<T>()` makes
// it first when missing. A system may keep a reference to its World: it never outlives it. At teardown
// the scene objects are freed first (a component may unregister from its system in its destructor),
// then the systems, newest first.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace eng {

class World;

// The stages of one frame a system can run in, in frame order.
enum class EFrameStage : uint8_t {
  Pointer,      // 1: after the platform's events reached the input state
  PhysicsStep,  // 2: after the physics-step hooks of each fixed step; rDelta is the fixed step
  Animate,      // 4b: after the frame-update hooks, before timed sequences and tweens
  LateFrame,    // 7a: after tweens, before the end of frame (destructions, scene loads)
  Count
};

using FrameStageMask = uint32_t;
constexpr FrameStageMask StageBit(EFrameStage rStage) { return FrameStageMask{1} << static_cast<unsigned>(rStage); }

class WorldSystem {
 public:
  explicit WorldSystem(World& rWorld) : mWorld(rWorld) {}
  virtual ~WorldSystem() = default;
  WorldSystem(const WorldSystem&) = delete;
  WorldSystem& operator=(const WorldSystem&) = delete;

  // The stages this system runs in; read once, when the system is added.
  virtual FrameStageMask Stages() const { return 0; }
  // rDelta: scaled seconds of this frame, or the fixed step in PhysicsStep.
  virtual void RunStage(EFrameStage rStage, float rDelta) {
    (void)rStage;
    (void)rDelta;
  }

  World& GetWorld() const { return mWorld; }

 private:
  World& mWorld;
};

class WorldSystems {
 public:
  explicit WorldSystems(World& rWorld) : mWorld(rWorld) {}
  ~WorldSystems() { Clear(); }
  WorldSystems(const WorldSystems&) = delete;
  WorldSystems& operator=(const WorldSystems&) = delete;

  template <class T>
  T* Get() const {
    for (const Entry& entry : mEntries) {
      if (entry.type == std::type_index(typeid(T))) return static_cast<T*>(entry.system.get());
    }
    return nullptr;
  }

  // The World's T, made with (World&, rArgs...) when it has none yet.
  template <class T, class... TArgs>
  T& Ensure(TArgs&&... rArgs) {
    if (T* found = Get<T>()) return *found;
    auto system = std::make_unique<T>(mWorld, std::forward<TArgs>(rArgs)...);
    T& result = *system;
    Add(std::type_index(typeid(T)), std::move(system));
    return result;
  }

  // Runs every system of the stage, in the order they were added. A system added while a stage runs
  // first runs in that stage's next pass.
  void Run(EFrameStage rStage, float rDelta);

  int Count() const { return static_cast<int>(mEntries.size()); }
  // Destroys every system, newest first.
  void Clear();

 private:
  struct Entry {
    std::type_index type;
    std::unique_ptr<WorldSystem> system;
    FrameStageMask stages;
  };

  void Add(std::type_index rType, std::unique_ptr<WorldSystem> rSystem);

  World& mWorld;
  std::vector<Entry> mEntries;
  // Per stage, the indices into mEntries of the systems that run in it (entries are never removed
  // before Clear, so the indices stay valid).
  std::vector<size_t> mByStage[static_cast<size_t>(EFrameStage::Count)];
};

}  // namespace eng
