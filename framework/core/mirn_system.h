// MirnSystem: the base of the framework's long-lived services (storage, UI,
// level spawner, audio, ...). A system is not ready when loaded; it is
// initialised once it fires onSystemInitialized, which it does at the end of
// its Initialize (the base step posts the begin log line through the
// dispatcher). Reset clears the initialised flag. Overrides of OnEnabled,
// OnDisabled and Reset run the base step first. What a system subscribes to
// while loaded goes into `subscriptions_`, which the base OnDisabled clears.
#pragma once

#include "platform/assets/asset_object.h"
#include "platform/core/callback_list.h"
#include "platform/core/reflection_fwd.h"
#include "platform/core/subscriptions.h"

namespace MIRN::Systems::Core {

class MirnSystem : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<MirnSystem>&) {}

  void OnEnabled() override;
  void OnDisabled() override;
  virtual void Initialize();
  virtual void Reset();
  bool IsInitialized() const { return _initialized; }

  engine::CallbackList<> onSystemInitialized;

 protected:
  engine::Subscriptions subscriptions_;

 private:
  void MarkInitialized();
  bool _initialized = false;
};

}  // namespace MIRN::Systems::Core
