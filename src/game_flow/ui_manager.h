// UIManager: the static holder of the game's one view controller, created at start-up with the
// game's configuration (UIConfig) under the persistent UI root. Instance() before Init has produced a
// controller logs "UIManager Not Init" and answers nullptr. Reset() destroys every panel and drops
// the controller, for a full restart of the game. Main thread only.
#pragma once

#include <functional>
#include <memory>

namespace eng {
class SceneObject;
}
class OV_Controller;
class UIConfig;

class UIManager {
 public:
  static void Init(eng::SceneObject& rUIRoot, std::function<void()> rOnInitComplete);
  static OV_Controller* Instance();
  static bool IsInit() { return mIsInit; }
  static UIConfig* Config() { return mConfig.get(); }
  static void Reset();

 private:
  static std::unique_ptr<UIConfig> mConfig;
  static std::unique_ptr<OV_Controller> mController;
  static bool mIsInit;
};
