// ContentSchema: the JSON Schema (draft 2020-12) of a content file, made from
// the type registry, for editors that complete and check JSON as it is typed
// and for checks by independent validators.
//
// It describes what the content loader reads: the file's members ("$schema",
// "assets", "templates", "scene"), entities, template copies, every creatable
// asset and component type with its fields (their value types, defaults and
// descriptions), transform types, records, enumerations, references and
// editor-bound calls (the operations their "method" may name and the "arg"
// each takes). What only the loaded content can tell (that a name or path
// names something, that a call's target has the operation) is left to the
// loader.
#pragma once

#include "platform/core/reflection.h"

namespace engine {

Json ContentSchema(const TypeRegistry& registry = TypeRegistry::Global());

}  // namespace engine
