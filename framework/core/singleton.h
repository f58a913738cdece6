// Singleton<T>: the base of scene components of which exactly one should
// exist. Instance finds the shared component on demand (the first active one
// in the live scenes); a later duplicate logs a warning and destroys its own entity
// at the end of the frame; with dontDestroyOnLoad the entity survives scene
// loads. Destroying any component of type T empties the shared instance, so
// the next read searches again. Main thread only.
#pragma once

#include "framework/core/log.h"
#include "platform/core/reflection.h"
#include "platform/scene/scene.h"

namespace MIRN::Systems::Utility {

template <class T>
class Singleton : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<Singleton>& t) {
    t.Field("dontDestroyOnLoad", &Singleton::dontDestroyOnLoad,
            "Keeps the entity through scene loads");
  }

  static T* Instance() {
    for (const engine::Scene* scene : engine::Scene::LiveScenes()) {
      if (_instance) break;
      _instance = scene->template FindFirstActive<T>();
    }
    return _instance.get();
  }

  bool dontDestroyOnLoad = false;

 protected:
  void OnCreated() override { RunSingletonCreation(); }
  void OnDestroyed() override { _instance = nullptr; }

  // The creation steps, for derived types that do more around them.
  void RunSingletonCreation() {
    if (!_instance) _instance = static_cast<T*>(this);
    if (_instance.get() != static_cast<T*>(this)) {
      Log::Warning("Destroying this instance because I found another.");
      scene().Destroy(&entity());
    }
    if (dontDestroyOnLoad) scene().DontDestroyOnLoad(&entity());
  }

 private:
  static inline engine::Ref<T> _instance;
};

}  // namespace MIRN::Systems::Utility
