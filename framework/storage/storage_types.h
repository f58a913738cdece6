// Registers the storage types (StoredGameData, StorageSystem,
// VariablesSaveHandler, EncryptionSettings, LocalStorageSystem) with
// reflection, after the variable types. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::Storage {
void RegisterStorageTypes(engine::TypeRegistry& registry);
}
