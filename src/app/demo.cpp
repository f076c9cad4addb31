/*
 * Fills a GameBootstrap with two callbacks: build starts the SDKs and puts one sign object in the
 * World, and finish prints totals from the World's clock. In between the sign drives itself,
 * turning in its frame hook while a coroutine waits and reports.
 */
#include "app/demo.h"

#include <ostream>
#include <string>

#include "engine/component.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "sdk/analytics.h"
#include "sdk/social.h"

namespace app {
namespace {

class DemoSign final : public eng::Component {
 public:
  DemoSign(std::ostream& rOut, RunControl& rControl, bool rQuitWhenDone)
      : mOut(rOut), mControl(rControl), mQuitWhenDone(rQuitWhenDone) {}

 protected:
  void OnFirstActive() override {
    mOut << "frame " << GetWorld().GetTime().frameCount << ": sign '" << Owner().Name() << "' is up\n";
    StartSequence(Announce());
  }
  void OnFrame() override {
    // The step scales with the frame's length: at 1/60 s it is 1.5 degrees, so 30 such frames turn
    // the sign by 45.
    const float degrees = 90.0f * GetWorld().GetTime().deltaTime;
    GetTransform().SetLocalEulerAngles(GetTransform().LocalEulerAngles() + glm::vec3(0, degrees, 0));
  }

 private:
  eng::Sequence Announce() {
    co_await eng::Wait(0.5f);
    mOut << "t=" << GetWorld().GetTime().time << " s: the shop opens\n";
    eng::Trace::Emit("status", {{"status", "ShopOpen"}});
    sdk::Analytics::Instance().ProgressionEvent(sdk::EProgressionStatus::Start, "Level_1");
    co_await eng::Wait(0.5f);
    mOut << "t=" << GetWorld().GetTime().time << " s: the sign turned to " << GetTransform().LocalEulerAngles().y
         << " degrees\n";
    sdk::Analytics::Instance().ProgressionEvent(sdk::EProgressionStatus::Complete, "Level_1");
    // This only sets a flag that the run's loop tests between frames, so the current frame still
    // completes.
    if (mQuitWhenDone) mControl.RequestQuit(0);
  }

  std::ostream& mOut;
  RunControl& mControl;
  bool mQuitWhenDone;
};

}  // namespace

GameBootstrap DemoBootstrap() {
  GameBootstrap bootstrap;
  bootstrap.needsAssets = false;
  bootstrap.build = [](GameContext& rContext) {
    sdk::Analytics::Instance().Initialize();
    // Both callbacks keep a reference to rContext after build returns. The context lives in
    // GameRun, whose destructor clears them before its members go.
    sdk::Social::Instance().Init([&rContext] { rContext.out << "social: ready\n"; },
                                 [&rContext](bool rShown) {
                                   rContext.world.GetTime().timeScale = rShown ? 1.0f : 0.0f;
                                   rContext.out << "social: app " << (rShown ? "shown" : "hidden") << "\n";
                                 });
    // Without a store the count is skipped and the demo still starts; with no stored value the
    // default 0 makes this run 1.
    if (eng::PrefsStore* prefs = rContext.world.Prefs()) {
      const int runs = prefs->GetInt("DemoRuns", 0) + 1;
      prefs->SetInt("DemoRuns", runs);
      rContext.out << "demo run " << runs << " in " << rContext.options.dataDir.string() << "\n";
    }
    eng::SceneObject& sign = rContext.world.CreateObject("ShopSign");
    sign.AddComponent<DemoSign>(rContext.out, rContext.control, !rContext.options.script);
    return true;
  };
  bootstrap.finish = [](GameContext& rContext) {
    const eng::Time& time = rContext.world.GetTime();
    rContext.out << "ran " << time.frameCount << " frames, " << time.physicsStepCount << " physics steps, game time "
                 << time.time << " s\n";
  };
  // startAutoplay and firstScreenShown stay empty, so --autoplay and --exit-after-first-frame are
  // refused before build is called.
  return bootstrap;
}

}  // namespace app
