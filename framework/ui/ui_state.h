// UIState: one situation of the interface (gameplay, level complete, ...),
// an asset of a UISystem. Activate asks its system to make it current; a
// pop-up state is shown over the state below it (see UISystem). `subStates`
// is authoring data that no behaviour reads.
#pragma once

#include <vector>

#include "platform/assets/asset_object.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::UI {

class UISystem;
class UISubState;

class UIState : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<UIState>& t);

  void Activate();
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<UISystem> _system;
  bool isPopUp = false;
  std::vector<engine::Ref<UISubState>> subStates;

 private:
  bool warnedNoSystem_ = false;
};

}  // namespace MIRN::Systems::UI
