#include "framework/storage/storage_types.h"

#include "framework/storage/encryption_settings.h"
#include "framework/storage/local_storage_system.h"
#include "framework/storage/storage_system.h"
#include "framework/storage/variables_save_handler.h"
#include "framework/variables/variable_types.h"

namespace MIRN::Systems::Storage {

void RegisterStorageTypes(engine::TypeRegistry& r) {
  Core::ReactiveVariables::RegisterVariableTypes(r);
  r.Register<StoredGameData>("StoredGameData", engine::TypeKind::Record);
  r.Register<StorageSystem, Core::MirnSystem>("StorageSystem").MenuPath("MIRN/Storage system");
  r.Register<mirn_project_base::mirn_game::Scripts::Utils::VariablesSaveHandler, Core::MirnSystem>(
       "VariablesSaveHandler")
      .MenuPath("mirn_game/Handlers/VariablesSaveHandler");
  r.Register<EncryptionSettings, engine::AssetObject>("EncryptionSettings")
      .MenuPath("MIRN/Systems/Storage/EncryptionSettings");
  r.Register<LocalStorage::LocalStorageSystem, engine::AssetObject>("LocalStorageSystem")
      .MenuPath("MIRN/Systems/LocalStorage/LocalStorageSystem");
}

}  // namespace MIRN::Systems::Storage
