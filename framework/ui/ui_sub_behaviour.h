// UISubBehaviour: a scene component whose `content` entity is shown while
// one of its sub-states is selected. It registers with each of
// `activeSubStates` while enabled. ActivateContent / DeactivateContent switch
// the content entity and then call OnOpened / OnClosed (overridable).
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::UI {

class UISubState;

class UISubBehaviour : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<UISubBehaviour>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;

  void ActivateContent();
  void DeactivateContent();
  bool IsOpen() const { return isOpen; }

 protected:
  virtual void OnOpened() { isOpen = true; }
  virtual void OnClosed() { isOpen = false; }

  std::vector<engine::Ref<UISubState>> activeSubStates;
  bool isOpen = false;

 private:
  engine::Ref<engine::Entity> content;
};

}  // namespace MIRN::Systems::UI
