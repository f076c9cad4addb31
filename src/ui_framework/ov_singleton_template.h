// SingletonTemplate<T>: the view framework's find-or-create singleton component. Instance() answers
// the registered live instance; without one it registers the first active T in the current World's
// loaded scenes, and without that it creates a scene object named after T (its short type name)
// holding a new T. An instance whose object was destroyed counts as absent. The find-or-create runs
// under a lock (recursive, so a T whose creation hook asks for Instance() gets itself, registered
// before its hooks run). Without a current World it logs an error and answers nullptr.
// The game's own scene singletons use Singleton_Mono instead; this one is for framework users.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "ui_framework/ov_values.h"

template <class T>
class SingletonTemplate : public eng::Component {
 public:
  static T* Instance() {
    std::lock_guard<std::recursive_mutex> lock(syncRoot());
    if (T* live = instance.Get()) return live;
    eng::World* world = eng::World::Current();
    if (world == nullptr) {
      eng::Log::Error("SingletonTemplate<" + ov_detail::ShortTypeName(typeid(T)) + ">: no World to find or create it in");
      return nullptr;
    }
    if (T* found = world->FindComponent<T>()) {
      instance = found;
      return found;
    }
    auto created = std::make_unique<T>();
    T* result = created.get();
    instance = result;
    world->CreateObject(ov_detail::ShortTypeName(typeid(T))).AddComponentInstance(std::move(created));
    return result;
  }

 private:
  static std::recursive_mutex& syncRoot() {
    static std::recursive_mutex lock;
    return lock;
  }
  static inline eng::Ref<T> instance;
};
