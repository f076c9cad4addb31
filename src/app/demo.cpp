#include "app/demo.h"

#include <string>

#include "engine/platform/headless/headless_driver.h"
#include "engine/world.h"

namespace app {
namespace {

class DemoSign final : public eng::Component {
 public:
  explicit DemoSign(std::ostream& rOut) : mOut(rOut) {}

 protected:
  void OnFirstActive() override {
    mOut << "frame " << GetWorld().GetTime().frameCount << ": sign '" << Owner().Name() << "' is up\n";
    StartSequence(Announce());
  }
  void OnFrame() override {
    const float degrees = 90.0f * GetWorld().GetTime().deltaTime;
    GetTransform().SetLocalEulerAngles(GetTransform().LocalEulerAngles() + glm::vec3(0, degrees, 0));
  }
  void OnDestroyed() override { mOut << "sign destroyed\n"; }

 private:
  eng::Sequence Announce() {
    co_await eng::Wait(0.5f);
    mOut << "t=" << GetWorld().GetTime().time << " s: the shop opens\n";
    co_await eng::Wait(0.5f);
    mOut << "t=" << GetWorld().GetTime().time << " s: the sign turned to " << GetTransform().LocalEulerAngles().y
         << " degrees\n";
  }

  std::ostream& mOut;
};

}  // namespace

int RunHeadlessDemo(std::ostream& rOut, int rFrames) {
  eng::World world;
  eng::HeadlessDriver driver(world);
  eng::SceneObject& sign = world.CreateObject("ShopSign");
  sign.AddComponent<DemoSign>(rOut);
  driver.Frames(rFrames);
  rOut << "ran " << world.GetTime().frameCount << " frames, " << world.GetTime().physicsStepCount
       << " physics steps, game time " << world.GetTime().time << " s\n";
  world.Destroy(sign);
  driver.Frame();
  return 0;
}

}  // namespace app
