#include "platform/scene/notification_guard.h"

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/core/console.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"

namespace engine {
namespace {

std::string TypeName(const Object& o) {
  if (const TypeInfo* t = TypeRegistry::Global().Of(o)) return t->name();
  return typeid(o).name();
}

// "Player/Arm (DismemberBone)" for a component, the name for anything else.
std::string Describe(const Object* owner) {
  if (!owner) return "no owner";
  if (auto* c = dynamic_cast<const Component*>(owner))
    return c->entity().name() + " (" + TypeName(*c) + ")";
  return owner->name() + " (" + TypeName(*owner) + ")";
}

}  // namespace

void ReportNotificationFailure(const Object* owner, std::string_view notification) {
  std::string where = "exception in " + std::string(notification) + " of " + Describe(owner);
  try {
    throw;
  } catch (const std::exception& e) {
    Console::Error(where + ": " + e.what());
  } catch (...) {
    Console::Error(where);
  }
}

}  // namespace engine
