// PopupEventButton: a button element that opens a dialog from content: on
// each click it raises `_popupEvent` with its title, description and buttons,
// each button's action being its authored calls (for example
// [{"target": "Canvas/Popup:UIBehaviour_Generic", "method": "Close"}]).
#pragma once

#include <string>
#include <vector>

#include "framework/ui/button_element.h"
#include "platform/core/editor_event.h"

namespace MIRN::Systems::UI {

class PopupEvent;

// Authored calls run as one action: [{"target": ..., "method": ..., "arg": ...}].
struct AuthoredAction {
  std::vector<engine::AuthoredCall> calls;
  void Run() const {
    auto snapshot = calls;  // a call may change the list
    for (auto& call : snapshot) call.Call();
  }
};

}  // namespace MIRN::Systems::UI

namespace engine {

template <>
struct FieldTraits<MIRN::Systems::UI::AuthoredAction> {
  static std::string Describe() { return FieldTraits<EditorEvent<>>::Describe(); }
  static Json Schema() { return schema::Calls(); }
  static void Read(MIRN::Systems::UI::AuthoredAction& v, const Json& j, ReadContext& ctx) {
    detail::ReadAuthoredCalls(v.calls, j, ctx);
  }
  static void Write(const MIRN::Systems::UI::AuthoredAction& v, JsonWriter& w) {
    detail::WriteAuthoredCalls(v.calls, w);
  }
  static void Copy(MIRN::Systems::UI::AuthoredAction& dst,
                   const MIRN::Systems::UI::AuthoredAction& src, CopyContext& ctx) {
    detail::CopyAuthoredCalls(dst.calls, src.calls, ctx);
  }
  static void VisitReferences(const MIRN::Systems::UI::AuthoredAction& v, ReferenceRole role,
                              const ReferenceVisitor& visit) {
    detail::VisitAuthoredCalls(v.calls, role, visit);
  }
};

}  // namespace engine

namespace MIRN::Systems::UI {

struct PopupButtonData {
  static void Describe(engine::TypeBuilder<PopupButtonData>& t) {
    t.Field("text", &PopupButtonData::text, "Caption of the dialog's button");
    t.Field("action", &PopupButtonData::action, "Calls made when the dialog's button is clicked");
  }
  std::string text;
  AuthoredAction action;
};

class PopupEventButton : public ButtonElement {
 public:
  static void Describe(engine::TypeBuilder<PopupEventButton>& t);
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<PopupEvent> _popupEvent;
  std::string _title;
  std::string _description;
  std::vector<PopupButtonData> _buttons;

 protected:
  void OnButtonClick() override;
};

}  // namespace MIRN::Systems::UI
