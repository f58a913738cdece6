// ButtonElement: the base of components that react to a button widget's
// click. ThisButton is the first button on the entity or below it (inactive
// ones included), found on first use and cached; a destroyed one is looked up
// again. While enabled the element hears each click exactly once, through
// OnButtonClick (the most derived override).
#pragma once

#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"
#include "platform/ui/button.h"

namespace MIRN::Systems::UI {

class ButtonElement : public engine::Component {
 public:
  engine::ui::Button* ThisButton();

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;

 protected:
  virtual void OnButtonClick() {}

 private:
  void HandleClick() { OnButtonClick(); }

  engine::Ref<engine::ui::Button> _button;
  engine::Ref<engine::ui::Button> listeningTo_;
};

}  // namespace MIRN::Systems::UI
