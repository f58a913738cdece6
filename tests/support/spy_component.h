// SpyComponent: records every lifecycle notification it receives as
// "<label>.<Notification>" into a shared log, so tests can compare the order
// of notifications across components in one table.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/scene/entity.h"

namespace testing_support {

class SpyComponent : public engine::Component {
 public:
  static std::vector<std::string>* log;  // where every spy writes; set by the test

  static void Describe(engine::TypeBuilder<SpyComponent>& t) {
    t.Field("label", &SpyComponent::label);
    t.Field("other", &SpyComponent::other);
    t.Field("otherEntity", &SpyComponent::otherEntity);
  }

  std::string label = "spy";
  engine::Ref<SpyComponent> other;
  engine::Ref<engine::Entity> otherEntity;

  void OnCreated() override { Record("Created"); }
  void OnEnabled() override { Record("Enabled"); }
  void OnFirstFrame() override { Record("FirstFrame"); }
  void OnUpdate() override { Record("Update"); }
  void OnDisabled() override { Record("Disabled"); }
  void OnDestroyed() override { Record("Destroyed"); }
  void OnApplicationPause(bool paused) override { Record(paused ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationQuit() override { Record("Quit"); }

  void Record(const std::string& what) {
    if (log) log->push_back(label + "." + what);
  }
};

// Registers the engine's scene types and the spy; idempotent.
void RegisterSpyTypes();

}  // namespace testing_support
