/*
 * Gives the reflection registry the names, bases and descriptions of the UI framework's types. One
 * function does it in a single pass: the engine UI, the variables and the references register
 * theirs first, then come the enums, then the classes group by group. A base that is registered
 * here comes before the types derived from it, so a new type belongs after its base. Members are
 * not listed here; types such as UISubBehaviour name theirs in a static Describe.
 */
#include "framework/ui/ui_types.h"

#include "framework/references/references_types.h"
#include "framework/ui/back_action.h"
#include "framework/ui/bool_variable_activator.h"
#include "framework/ui/change_state_on_event.h"
#include "framework/ui/colour_palette.h"
#include "framework/ui/event_button.h"
#include "framework/ui/localization.h"
#include "framework/ui/message.h"
#include "framework/ui/motion_preference.h"
#include "framework/ui/popup_event_button.h"
#include "framework/ui/radial_image.h"
#include "framework/ui/right_to_left_mirror.h"
#include "framework/ui/stop_time_in_states.h"
#include "framework/ui/text_size_preference.h"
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

// Type names are written out by hand without a namespace, so renaming a C++ class does not change
// the name it is registered under. The second template argument is the registered base, which may
// skip a C++ class in between.
void RegisterUiFrameworkTypes(engine::TypeRegistry& r) {
  // These run first because classes below build on what they cover; RadialImage, for one, derives
  // from the engine's Image.
  engine::ui::RegisterUiTypes(r);
  Core::ReactiveVariables::RegisterVariableTypes(r);
  References::RegisterReferenceTypes(r);
  using engine::AssetObject;
  using engine::Component;

  // Each row pairs a name with its enumerator, so the order of the rows carries no meaning for the
  // values; a new transition has no name in this list until it gets a row.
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
  // The loop type is the engine's, but its names are given here, so a mode added to that enum
  // needs a row in this list.
  r.RegisterEnum<engine::LoopType>("LoopType", {{"Restart", engine::LoopType::Restart},
                                                {"Yoyo", engine::LoopType::Yoyo},
                                                {"Incremental", engine::LoopType::Incremental}});

  // UI states.
  r.Register<UISystem, Core::MirnSystem>("UISystem")
      .Doc("The UI state machine: exactly one UI state is current");
  r.Register<UIState, AssetObject>("UIState").Doc(
      "One situation of the interface (gameplay, level complete, ...)");
  // Sub-states are assets while sub-behaviours are scene components, so several sub-behaviours can
  // refer to one sub-state and register with it at run time.
  r.Register<UISubState, AssetObject>("UISubState")
      .Doc("A selection of the UI system independent of the states");
  r.Register<UISubBehaviour, Component>("UISubBehaviour")
      .Doc("Shows its content entity while one of its sub-states is selected");
  r.Register<ChangeStateOnEvent, Component>("ChangeStateOnEvent")
      .Doc("Activates a UI state a delay after an event");

  // Elements and displays.
  r.Register<TweenAnimation, Component>("TweenAnimation")
      .Doc("A tween of the entity's scale, position or alpha");
  r.Register<ButtonElement, Component>("ButtonElement")
      .Doc("Hears the clicks of the button on its entity or below");
  r.Register<ImageElement, Component>("ImageElement").Doc("Finds the image on its entity or below");
  r.Register<TextElement, Component>("TextElement").Doc("Finds the text on its entity or below");
  r.Register<EventButton, ButtonElement>("EventButton").Doc("Raises an event on each click");
  r.Register<UIStateButton, ButtonElement>("UIStateButton")
      .Doc("Activates a UI state on each click");
  // In C++ this display derives from the VariableDisplay template over TextElement. The template
  // itself is not registered here, so the base given is TextElement, and the inherited _variable
  // and _context are described again in the display's own Describe.
  r.Register<UIText_FloatVariableDisplay, TextElement>("UIText_FloatVariableDisplay")
      .Doc("Shows a number variable in a text");
  r.Register<UIText_IntVariableDisplay, TextElement>("UIText_IntVariableDisplay")
      .Doc("Shows an integer variable in a text, animating each change");
  r.Register<UIText_BoolVariableDisplay, TextElement>("UIText_BoolVariableDisplay")
      .Doc("Shows a bool variable in a text as one of two words");
  r.Register<Text_FloatVariableDisplay, Component>("Text_FloatVariableDisplay")
      .Doc("Shows a number variable in a world text");
  r.Register<RadialImage, engine::ui::Image>("RadialImage")
      .Doc("An image that passes its size to its material");

  // Screens.
  r.Register<UIBehaviour, Component>("UIBehaviour")
      .Doc("A screen: open in its UI states, closed in the others, with a transition");
  r.Register<UIAnimateable, Component>("UIAnimateable").Doc("Pops in when its screen opens");
  r.Register<UIBehaviour_Component, Component>("UIBehaviour_Component")
      .Doc("An add-on told when its screen opens and closes");
  r.Register<UIBehaviour_Fader, UIBehaviour_Component>("UIBehaviour_Fader")
      .Doc("Darkens the first image below it while its screen is open");
  // Unlike UIBehaviour_Fader this is an image element and no screen add-on, so it does not count
  // as a UIBehaviour_Component; it finds or is given the screen it follows.
  r.Register<UIMenuBehaviourFader, ImageElement>("UIMenuBehaviourFader")
      .Doc("A backdrop that darkens the view while a screen is open");

  // Popup dialog.
  using PopupArgs = Core::Events::EventAsset<std::string, std::string,
                                             std::vector<UIBehaviour_Generic::GenericButton>>;
  using PopupBase =
      Event_T3<std::string, std::string, std::vector<UIBehaviour_Generic::GenericButton>>;
  // The popup event is registered link by link: AssetObject, EventAsset, Event_T3, PopupEvent.
  // Both aliases must list the same three argument types (title, description, buttons), or the
  // registered chain would no longer match the C++ one. The two template links are marked not
  // creatable, and only PopupEvent gets a menu path.
  r.Register<PopupArgs, AssetObject>("EventAsset<text,text,buttons>").NotCreatable();
  r.Register<PopupBase, PopupArgs>("Event_T3<text,text,buttons>").NotCreatable();
  r.Register<PopupEvent, PopupBase>("PopupEvent")
      .MenuPath("MIRN/Events/PopupEvent")
      .Doc("An event that opens the popup dialog with a title, a description and buttons");
  r.Register<UIBehaviour_Generic, UIBehaviour>("UIBehaviour_Generic")
      .Doc("The popup dialog: shows what a popup event carries");
  r.Register<PopupButtonAction, Component>("PopupButtonAction")
      .Doc("Runs its dialog button's action on click");
  // No base is passed for a record: it is a plain value held by other objects, neither a component
  // nor an asset.
  r.Register<PopupButtonData>("PopupButtonData", engine::TypeKind::Record)
      .Doc("A button of a popup dialog: its caption and action");
  r.Register<PopupEventButton, ButtonElement>("PopupEventButton")
      .Doc("Opens the popup dialog with its title, description and buttons on click");

  // Messages and the activator.
  r.Register<Utility::Singleton<Message>, Component>("Singleton<Message>").NotCreatable();
  // Message passes itself to its Singleton base, so that instantiation is registered under its own
  // name just before and named as the base here.
  r.Register<Message, Utility::Singleton<Message>>("Message").Doc(
      "Shows floating texts that drift and fade");
  r.Register<Utility::BoolVariableActivator, Component>("BoolVariableActivator")
      .Doc("Activates one list of entities while a bool variable is true, another while false");

  // Player comforts: back, the game's time behind a popup, reduced motion.
  r.Register<BackAction, Component>("BackAction")
      .Doc("What the back key (Escape) does while one of its UI states is current");
  r.Register<StopTimeInStates, Component>("StopTimeInStates")
      .Doc("Stops the game's time while one of its UI states is current");
  // The preferences, the localization and the palette are assets and so belong to no entity, while
  // BackAction, StopTimeInStates and RightToLeftMirror are components that act from the scene.
  r.Register<MotionPreference, AssetObject>("MotionPreference")
      .Doc("Feeds the engine's reduced-motion switch from a saved bool variable");
  r.Register<Localization, AssetObject>("Localization")
      .Doc("The player's language: the string tables and the saved choice");
  r.Register<PaletteMaterial>("PaletteMaterial", engine::TypeKind::Record)
      .Doc("A material's colour and pattern in a colour palette");
  r.Register<PaletteColour>("PaletteColour", engine::TypeKind::Record)
      .Doc("A UI image colour and the one it takes in a colour palette");
  r.Register<ColourPalette, AssetObject>("ColourPalette")
      .Doc("Colours and patterns shown while a saved colour-blind switch is on");
  r.Register<RightToLeftMirror, Component>("RightToLeftMirror")
      .Doc("Mirrors the layout of its children while the language reads from the right");
  r.Register<TextSizePreference, AssetObject>("TextSizePreference")
      .Doc("Feeds the display's text scale from a saved larger-text switch");
}

}  // namespace MIRN::Systems::UI
