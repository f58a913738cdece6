// InputArea: sits on a UI element that covers the whole screen and takes
// pointer hits (a transparent image), and forwards every pointer notification
// the UI sends it to the input hub: drag, drag start, drag end, release,
// press and click fire the hub's matching list, with nothing added but the
// pointer's position, which the hub keeps; a finger that joins the pointer
// is counted by the hub. When created it asks the device for the game's
// settings: the screen never sleeps, one pointer drives the UI (multi-touch
// off) and 60 frames per second.
#pragma once

#include "framework/input/custom_input.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"
#include "platform/ui/pointer_handlers.h"

namespace MIRN::Systems::Input {

class InputArea : public engine::Component,
                  public engine::ui::IDragHandler,
                  public engine::ui::IBeginDragHandler,
                  public engine::ui::IEndDragHandler,
                  public engine::ui::IPointerUpHandler,
                  public engine::ui::IPointerDownHandler,
                  public engine::ui::IPointerClickHandler,
                  public engine::ui::IExtraPointerHandler {
 public:
  static constexpr int kTargetFrameRate = 60;
  static void Describe(engine::TypeBuilder<InputArea>& t);

  void OnCreated() override;
  void Validate(engine::ContentReport& report) const override;

  virtual void OnDrag(engine::ui::PointerEventData& eventData) override;
  virtual void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
  virtual void OnEndDrag(engine::ui::PointerEventData& eventData) override;
  virtual void OnPointerUp(engine::ui::PointerEventData& eventData) override;
  virtual void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  virtual void OnPointerClick(engine::ui::PointerEventData& eventData) override;
  void OnExtraPointerDown(engine::ui::PointerEventData& eventData) override;
  void OnExtraPointerUp(engine::ui::PointerEventData& eventData) override;

  engine::Ref<CustomInput> _customInput;

 private:
  // The hub, told where the pointer is; null when none is set.
  CustomInput* Hub(const engine::ui::PointerEventData& eventData) const;
};

}  // namespace MIRN::Systems::Input
