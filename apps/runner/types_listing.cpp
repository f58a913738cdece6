/*
 * Walks the global type registry once and prints, for each type it keeps, a header line, then its
 * fields, then its methods.
 */
#include "apps/runner/types_listing.h"

#include <cstdio>

#include "platform/core/reflection.h"

namespace runner {

// Lists the types that content can create, and plain records.
int ListTypes() {
  // Indexed by the numeric value of TypeKind, so the order must match that enum and a new kind
  // needs its entry here.
  const char* kinds[] = {"asset", "entity", "component", "record", "other"};
  for (const engine::TypeInfo* type : engine::TypeRegistry::Global().All()) {
    if (!type->CanCreate() && type->kind() != engine::TypeKind::Record) continue;
    std::printf("%s (%s%s%s)\n", type->name().c_str(), kinds[static_cast<int>(type->kind())],
                type->menuPath().empty() ? "" : ", menu ", type->menuPath().c_str());
    for (const engine::FieldInfo* field : type->AllFields())
      std::printf("  %s: %s\n", field->name.c_str(), field->valueDescription().c_str());
    for (const engine::MethodInfo* method : type->AllMethods())
      std::printf("  %s(%s)\n", method->name.c_str(), method->argDescription().c_str());
  }
  return 0;
}

}  // namespace runner
