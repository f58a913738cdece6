/*
 * Defines the log pointer that all spies share and registers SpyComponent after the scene types.
 */
#include "tests/support/spy_component.h"

#include "platform/scene/scene_types.h"

namespace testing_support {

// While null, Record drops its lines.
std::vector<std::string>* SpyComponent::log = nullptr;

void RegisterSpyTypes() {
  auto& registry = engine::TypeRegistry::Global();
  engine::RegisterSceneTypes(registry);
  registry.Register<SpyComponent, engine::Component>("SpyComponent");
}

}  // namespace testing_support
