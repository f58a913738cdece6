/*
 * Enters the storage types in the type registry, each with a description and, apart from the plain
 * record, a base type and a menu path. The calls run from the used to the using: the variable
 * types, then the record that lists variables, then the system that holds the record.
 */
#include "framework/storage/storage_types.h"

#include "framework/storage/encryption_settings.h"
#include "framework/storage/local_storage_system.h"
#include "framework/storage/storage_system.h"
#include "framework/storage/variables_save_handler.h"
#include "framework/variables/variable_types.h"

namespace MIRN::Systems::Storage {

void RegisterStorageTypes(engine::TypeRegistry& r) {
  Core::ReactiveVariables::RegisterVariableTypes(r);
  // Has no base and no menu path, because it lives by value inside a StorageSystem and is not
  // created by itself.
  r.Register<StoredGameData>("StoredGameData", engine::TypeKind::Record)
      .Doc("The variables a storage system saves");
  r.Register<StorageSystem, Core::MirnSystem>("StorageSystem")
      .MenuPath("MIRN/Storage system")
      .Doc("Saves its variables to a file in the data folder and loads them at start-up");
  r.Register<mirn_project_base::mirn_game::Scripts::Utils::VariablesSaveHandler, Core::MirnSystem>(
       "VariablesSaveHandler")
      .MenuPath("mirn_game/Handlers/VariablesSaveHandler")
      .Doc("Asks for a save whenever one of its variables is written");
  r.Register<EncryptionSettings, engine::AssetObject>("EncryptionSettings")
      .MenuPath("MIRN/Systems/Storage/EncryptionSettings")
      .Doc("Keys and IVs of the app's ciphers, as hex texts");
  r.Register<LocalStorage::LocalStorageSystem, engine::AssetObject>("LocalStorageSystem")
      .MenuPath("MIRN/Systems/LocalStorage/LocalStorageSystem")
      .Doc("Reads and writes files in the app's data folder");
}

}  // namespace MIRN::Systems::Storage
