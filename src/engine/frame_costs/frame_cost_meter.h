// Where a window's frame spends the main thread's time, measured the same way by every frame driver
// (the desktop window and the browser page), so their figures compare: per frame, the World's own
// work (World::RunFrame, frame steps 1-7: input, physics and cloth, updates, sequences, tweens, the
// end of frame), drawing (step 8: the render list built and the GL calls made; on the desktop the GL
// driver's own CPU work is in it, in the browser the WebGL calls' hand-over to its GPU process) and
// presenting (the desktop's buffer swap; a page presents after its frame callback returns, so 0).
// A driver marks the four moments of each frame in order: Start, WorldDone, Drawn, Presented. The
// latest kept frames are kept (oldest first), each with its game time and the scene that was active,
// and can be written as JSON lines ({"frame", "time", "scene", "worldMs", "drawMs", "presentMs"}) for
// tools to read. The clock
// is steady_clock unless a test gives its own (milliseconds). Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct FrameCost {
  uint64_t frame = 0;
  double time = 0.0;   // the World's game time at the end of the frame, seconds
  uint32_t scene = 0;  // index into FrameCostMeter::SceneName
  float worldMs = 0.0f;
  float drawMs = 0.0f;
  float presentMs = 0.0f;
};

class FrameCostMeter {
 public:
  // Two minutes of frames at 60 a second.
  static constexpr size_t kDefaultKept = 7200;

  explicit FrameCostMeter(size_t rKept = kDefaultKept, std::function<double()> rNowMilliseconds = {});

  void Start();
  void WorldDone();
  void Drawn();
  // Ends the frame rFrame (the World's frame count) at game time rTime (seconds) in scene rScene and
  // keeps it.
  void Presented(uint64_t rFrame, double rTime, std::string_view rScene);

  // The latest frame (all zero before the first).
  const FrameCost& Last() const { return mLast; }
  // The kept frames, oldest first.
  std::vector<FrameCost> Kept() const;
  size_t KeptCount() const { return mRing.size(); }
  const std::string& SceneName(uint32_t rIndex) const { return mScenes.at(rIndex); }

  // Writes the kept frames as JSON lines. False, with rError naming the file and the reason, on failure.
  bool WriteJsonLines(const std::filesystem::path& rFile, std::string& rError) const;

 private:
  double Now() const;
  uint32_t SceneIndex(std::string_view rScene);

  std::function<double()> mNow;
  std::vector<FrameCost> mRing;
  size_t mKept;
  size_t mNext = 0;  // where the next frame goes once the ring is full
  std::vector<std::string> mScenes;
  FrameCost mLast;
  double mStart = 0.0;
  double mWorldDone = 0.0;
  double mDrawn = 0.0;
};

}  // namespace eng
