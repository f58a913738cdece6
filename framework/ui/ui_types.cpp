#include "framework/ui/ui_types.h"

#include "framework/references/references_types.h"
#include "framework/ui/back_action.h"
#include "framework/ui/bool_variable_activator.h"
#include "framework/ui/change_state_on_event.h"
#include "framework/ui/event_button.h"
#include "framework/ui/message.h"
#include "framework/ui/motion_preference.h"
#include "framework/ui/popup_event_button.h"
#include "framework/ui/radial_image.h"
#include "framework/ui/stop_time_in_states.h"
#include "framework/ui/tween_animation.h"
#include "framework/ui/ui_animateable.h"
#include "framework/ui/ui_behaviour.h"
#include "framework/ui/ui_behaviour_component.h"
#include "framework/ui/ui_behaviour_generic.h"
#include "framework/ui/ui_menu_behaviour_fader.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_state_button.h"
#include "framework/ui/ui_sub_behaviour.h"
#include "framework/ui/ui_sub_state.h"
#include "framework/ui/ui_system.h"
#include "framework/ui/variable_displays.h"
#include "framework/variables/variable_types.h"
#include "platform/ui/ui_types.h"

namespace MIRN::Systems::UI {

void RegisterUiFrameworkTypes(engine::TypeRegistry& r) {
  engine::ui::RegisterUiTypes(r);
  Core::ReactiveVariables::RegisterVariableTypes(r);
  References::RegisterReferenceTypes(r);
  using engine::AssetObject;
  using engine::Component;

  r.RegisterEnum<ScreenTransition>("ScreenTransition",
                                   {{"FromLeft", ScreenTransition::FromLeft},
                                    {"FromRight", ScreenTransition::FromRight},
                                    {"FromBottom", ScreenTransition::FromBottom},
                                    {"FromTop", ScreenTransition::FromTop},
                                    {"Dissolve", ScreenTransition::Dissolve},
                                    {"Scale", ScreenTransition::Scale},
                                    {"Fade", ScreenTransition::Fade}});
  r.RegisterEnum<TweenAnimationType>("TweenAnimationType",
                                     {{"LocalScale", TweenAnimationType::LocalScale},
                                      {"LocalMove", TweenAnimationType::LocalMove},
                                      {"GroupAlpha", TweenAnimationType::GroupAlpha},
                                      {"GraphicAlpha", TweenAnimationType::GraphicAlpha}});
  r.RegisterEnum<engine::LoopType>("LoopType", {{"Restart", engine::LoopType::Restart},
                                                {"Yoyo", engine::LoopType::Yoyo},
                                                {"Incremental", engine::LoopType::Incremental}});

  // UI states.
  r.Register<UISystem, Core::MirnSystem>("UISystem");
  r.Register<UIState, AssetObject>("UIState");
  r.Register<UISubState, AssetObject>("UISubState");
  r.Register<UISubBehaviour, Component>("UISubBehaviour");
  r.Register<ChangeStateOnEvent, Component>("ChangeStateOnEvent");

  // Elements and displays.
  r.Register<TweenAnimation, Component>("TweenAnimation");
  r.Register<ButtonElement, Component>("ButtonElement");
  r.Register<ImageElement, Component>("ImageElement");
  r.Register<TextElement, Component>("TextElement");
  r.Register<EventButton, ButtonElement>("EventButton");
  r.Register<UIStateButton, ButtonElement>("UIStateButton");
  r.Register<UIText_FloatVariableDisplay, TextElement>("UIText_FloatVariableDisplay");
  r.Register<UIText_IntVariableDisplay, TextElement>("UIText_IntVariableDisplay");
  r.Register<UIText_BoolVariableDisplay, TextElement>("UIText_BoolVariableDisplay");
  r.Register<Text_FloatVariableDisplay, Component>("Text_FloatVariableDisplay");
  r.Register<RadialImage, engine::ui::Image>("RadialImage");

  // Screens.
  r.Register<UIBehaviour, Component>("UIBehaviour");
  r.Register<UIAnimateable, Component>("UIAnimateable");
  r.Register<UIBehaviour_Component, Component>("UIBehaviour_Component");
  r.Register<UIBehaviour_Fader, UIBehaviour_Component>("UIBehaviour_Fader");
  r.Register<UIMenuBehaviourFader, ImageElement>("UIMenuBehaviourFader");

  // Popup dialog.
  using PopupArgs = Core::Events::EventAsset<std::string, std::string,
                                             std::vector<UIBehaviour_Generic::GenericButton>>;
  using PopupBase =
      Event_T3<std::string, std::string, std::vector<UIBehaviour_Generic::GenericButton>>;
  r.Register<PopupArgs, AssetObject>("EventAsset<text,text,buttons>");
  r.Register<PopupBase, PopupArgs>("Event_T3<text,text,buttons>");
  r.Register<PopupEvent, PopupBase>("PopupEvent").MenuPath("MIRN/Events/PopupEvent");
  r.Register<UIBehaviour_Generic, UIBehaviour>("UIBehaviour_Generic");
  r.Register<PopupButtonAction, Component>("PopupButtonAction");
  r.Register<PopupButtonData>("PopupButtonData", engine::TypeKind::Record);
  r.Register<PopupEventButton, ButtonElement>("PopupEventButton");

  // Messages and the activator.
  r.Register<Utility::Singleton<Message>, Component>("Singleton<Message>");
  r.Register<Message, Utility::Singleton<Message>>("Message");
  r.Register<Utility::BoolVariableActivator, Component>("BoolVariableActivator");

  // Player comforts: back, the game's time behind a popup, reduced motion.
  r.Register<BackAction, Component>("BackAction");
  r.Register<StopTimeInStates, Component>("StopTimeInStates");
  r.Register<MotionPreference, AssetObject>("MotionPreference");
}

}  // namespace MIRN::Systems::UI
