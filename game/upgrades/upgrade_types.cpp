#include "framework/variables/variable_types.h"
#include "game/upgrades/upgrade_track.h"
#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Upgrades {

void RegisterUpgradeTypes(engine::TypeRegistry& r) {
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(r);
  r.Register<UpgradeLevel<int>>("UpgradeLevel<int>", engine::TypeKind::Record);
  r.Register<UpgradeLevel<float>>("UpgradeLevel<float>", engine::TypeKind::Record);
  r.Register<UpgradeSystem<int>, ::UpgradeSystem>("UpgradeSystem<int>").NotCreatable();
  r.Register<UpgradeSystem<float>, ::UpgradeSystem>("UpgradeSystem<float>").NotCreatable();
  r.Register<IntUpgradeSystem, UpgradeSystem<int>>("IntUpgradeSystem")
      .MenuPath("MIRN/Upgrades/IntUpgradeSystem");
  r.Register<FloatUpgradeSystem, UpgradeSystem<float>>("FloatUpgradeSystem")
      .MenuPath("MIRN/Upgrades/FloatUpgradeSystem");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Upgrades
