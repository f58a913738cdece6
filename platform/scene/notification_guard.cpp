/*
 * Turns the exception being handled into one console error that names the notification and, when
 * there is an owner, the object it was sent to.
 */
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
  // A type missing from the registry falls back to the typeid name, whose spelling depends on the
  // compiler.
  if (const TypeInfo* t = TypeRegistry::Global().Of(o)) return t->name();
  return typeid(o).name();
}

// "Level/Player/Arm (BonePhysics)" for a component, the path for an entity,
// the name and type for an asset.
std::string Describe(const Object* owner) {
  if (auto* c = dynamic_cast<const Component*>(owner))
    return c->entity().path() + " (" + TypeName(*c) + ")";
  if (auto* e = dynamic_cast<const Entity*>(owner)) return e->path();
  return owner->name() + " (" + TypeName(*owner) + ")";
}

}  // namespace

void ReportNotificationFailure(const Object* owner, std::string_view notification) {
  std::string where = "exception in " + std::string(notification);
  if (owner) where += " of " + Describe(owner);
  try {
    // Rethrown only to learn its type: a std::exception adds its what() text, anything else logs
    // the context alone. With no exception in flight a bare throw ends the process, hence the call
    // from a catch block.
    throw;
  } catch (const std::exception& e) {
    Console::Error(where + ": " + e.what());
  } catch (...) {
    Console::Error(where);
  }
}

}  // namespace engine
