// Singleton_Mono<T>: the base of the game's scene singletons (game, home, level, effect and camera
// managers, the play controller). When such a component is created it registers as the instance
// of its type unless a live one is registered already, in which case it destroys its own scene
// object; an instance whose object was destroyed (a scene change) counts as absent, so each newly
// loaded scene's manager takes over. Instance() never searches and never creates. With DontDestroy
// the object is made persistent across scene loads. Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/scene_object.h"
#include "engine/world.h"

template <class T>
class Singleton_Mono : public eng::Component {
 public:
  bool DontDestroy = false;

  static T* Instance() { return m_instance.Get(); }

 protected:
  void OnCreated() override {
    if (!m_instance) {
      m_instance = static_cast<T*>(this);
    } else {
      GetWorld().Destroy(Owner());
    }
    if (DontDestroy) GetWorld().MarkPersistent(Owner());
  }

 private:
  // Never cleared, only replaced by the next instance that registers; a weak handle, so a destroyed
  // instance reads as none.
  static inline eng::Ref<T> m_instance;
};
