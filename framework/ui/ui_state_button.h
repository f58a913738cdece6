// UIStateButton: a button element that activates `_state` on every click.
#pragma once

#include "framework/ui/button_element.h"

namespace MIRN::Systems::UI {

class UIState;

class UIStateButton : public ButtonElement {
 public:
  static void Describe(engine::TypeBuilder<UIStateButton>& t);
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<UIState> _state;

 protected:
  void OnButtonClick() override;

 private:
  bool warned_ = false;
};

}  // namespace MIRN::Systems::UI
