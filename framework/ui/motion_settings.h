// MotionSettings: how much the game may move for the player's comfort, read
// by everything that animates for show. With `reduced`, screens change by
// fading only and hit pulses, flashes and floating rises are left out; what
// the game needs to play (the course, the runner, physics) moves as always.
// onChanged fires with the new value when it changes, for animations already
// running. The content's MotionPreference keeps the settings and provides
// them to its engine's live scene while it is loaded (Scene::Service); a
// scene without them reduces nothing. A listener names the settings as the
// owner of onChanged, so a subscription that outlives them is skipped. Main
// thread only.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"

namespace MIRN::Systems::UI {

class MotionSettings : public engine::Object {
 public:
  ~MotionSettings() override {
    if (reduced_) --reducedNow_;
  }
  bool reduced() const { return reduced_; }
  void SetReduced(bool reduced) {
    if (reduced == reduced_) return;
    reduced_ = reduced;
    reducedNow_ += reduced ? 1 : -1;
    onChanged.Fire(reduced);
  }
  engine::CallbackList<bool> onChanged;

  // The settings provided to `scene`, or null.
  static MotionSettings* Of(const engine::Scene& scene) { return scene.Service<MotionSettings>(); }
  static bool ReducedIn(const engine::Scene& scene) {
    // While no settings anywhere are reduced, no look-up: a hit's flash and
    // pulse ask on every hit.
    if (reducedNow_ == 0) return false;
    const MotionSettings* settings = Of(scene);
    return settings && settings->reduced();
  }
  // The same for a component's scene, which is only looked up while some
  // settings are reduced: reaching the scene from a component reads its
  // entity, a cache line a hit would not otherwise touch.
  template <class ComponentType>
  static bool ReducedFor(const ComponentType& component) {
    return reducedNow_ != 0 && ReducedInSceneOf(component);
  }

 private:
  // Out of line, so that a caller's usual path keeps its registers.
  template <class ComponentType>
  [[gnu::noinline, gnu::cold]] static bool ReducedInSceneOf(const ComponentType& component) {
    return ReducedIn(component.scene());
  }

  bool reduced_ = false;
  static inline int reducedNow_ = 0;  // settings reduced now, in any scene
};

}  // namespace MIRN::Systems::UI
