// HomeStage: how the reward panel reaches the shop's client loop without knowing its class. The shop
// scene's stage (its home manager) registers itself when it comes to life; the registration is a
// weak handle, so a stage whose scene was unloaded reads as absent and a newer stage simply takes
// over. CallNextClient() asks the registered stage to send the client away and bring the next one in.
// With no stage in the scene (a shop without clients) the game returns to the begin status at once,
// through the game manager, so a paid player is never left on an empty shop; that answer is logged
// at information level. Main thread only.
#pragma once

#include <type_traits>

#include "engine/component.h"
#include "engine/handle.h"

// What a shop stage does for the reward panel.
class IHomeStage {
 public:
  virtual ~IHomeStage() = default;
  // Starts the departure of the current client; the stage brings the next client in afterwards.
  virtual void CallNextClient() = 0;
  // Whether the client stands at the counter with its wish shown, waiting for the level to start:
  // a begin panel opened now (coming back from the store) is ready at once instead of waiting for
  // an arrival that has already happened.
  virtual bool IsClientWaiting() const { return false; }
};

class HomeStage {
 public:
  // Registers rStage as the shop's stage, replacing any earlier one.
  template <class T>
  static void Register(T& rStage) {
    static_assert(std::is_base_of_v<eng::Component, T> && std::is_base_of_v<IHomeStage, T>,
                  "a home stage is a component implementing IHomeStage");
    RegisterComponent(rStage);
  }
  // Removes rStage if it is the registered one (a stage going away early); others stay.
  static void Unregister(const eng::Component& rStage);

  // The registered stage, or nullptr when none lives.
  static IHomeStage* Current();

  // Asks the registered stage for the next client. Without one, the game manager's GameBegin runs
  // (status Begin, the begin panel opens). False when neither was there to answer.
  static bool CallNextClient();

 private:
  static void RegisterComponent(eng::Component& rStage);
  static inline eng::Ref<eng::Component> sStage;
};
