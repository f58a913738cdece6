/*
 * Enters the UI enums and component types in the type registry under the names that reflection
 * knows them by. The scene's types go first, then the enums, then the components, each base ahead
 * of the types that derive from it. Most entries also carry a line of documentation.
 */
#include "platform/ui/ui_types.h"

#include "platform/scene/scene_types.h"
#include "platform/ui/basic_text.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/group_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/world_text.h"

namespace engine::ui {

void RegisterUiTypes(TypeRegistry& r) {
  // The types below name Transform and Component as their bases, so the scene's types are
  // registered before them.
  RegisterSceneTypes(r);
  // Each string is paired by hand with its enumerator, so a value added to the enum needs its own
  // entry here as well.
  r.RegisterEnum<TextAlignment>("TextAlignment", {{"UpperLeft", TextAlignment::UpperLeft},
                                                  {"UpperCenter", TextAlignment::UpperCenter},
                                                  {"UpperRight", TextAlignment::UpperRight},
                                                  {"MiddleLeft", TextAlignment::MiddleLeft},
                                                  {"MiddleCenter", TextAlignment::MiddleCenter},
                                                  {"MiddleRight", TextAlignment::MiddleRight},
                                                  {"LowerLeft", TextAlignment::LowerLeft},
                                                  {"LowerCenter", TextAlignment::LowerCenter},
                                                  {"LowerRight", TextAlignment::LowerRight}});
  r.RegisterEnum<CanvasScaleMode>("CanvasScaleMode",
                                  {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                   {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
  r.RegisterEnum<ScreenMatchMode>("ScreenMatchMode",
                                  {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                   {"ShorterSide", ScreenMatchMode::ShorterSide}});

  // Derives from Transform, so it is an entity's transform rather than a component beside it; the
  // hit test relies on this when it casts a Transform to RectTransform.
  r.Register<RectTransform, Transform>("RectTransform")
      .Doc("A UI element's layout rectangle, anchored in its parent's");
  r.Register<Canvas, Component>("Canvas").Doc("The root of a UI tree, drawn over the 3D view");
  r.Register<CanvasScaler, Component>("CanvasScaler").Doc("Scales a canvas's layout to the screen");
  r.Register<GroupFader, Component>("GroupFader")
      .Doc("Fades and blocks pointer hits for an element and everything below it");
  r.Register<Graphic, Component>("Graphic");
  r.Register<Image, Graphic>("Image").Doc(
      "Draws a picture or a coloured rectangle in its layout rectangle");
  // Describes the key and the four style fields once, for Text and BasicText, which name it as
  // their base below.
  r.Register<TextGraphic, Graphic>("TextGraphic");
  r.Register<Text, TextGraphic>("Text").Doc("Draws a text in its layout rectangle");
  r.Register<BasicText, TextGraphic>("BasicText")
      .Doc("Draws a text laid out in lines, optionally wrapped");
  // Based on Component and not on TextGraphic: it shares only TextStyle, which is not registered
  // itself, and whose fields reach this type through its own DescribeStyle overload.
  r.Register<WorldText, Component>("WorldText").Doc("Draws a text in the 3D scene");
  r.Register<Button, Component>("Button").Doc(
      "Takes clicks and tints its graphic to show its state");
  r.Register<Slider, Component>("Slider").Doc("A value within a range, shown by a fill rectangle");
  r.Register<SafeArea, Component>("SafeArea")
      .Doc("Fits its rectangle to the part of the screen that nothing covers");
  r.Register<UiEventSystem, Component>("UiEventSystem")
      .Doc("Sends the pointer's presses, releases, clicks and drags to the UI");
}

}  // namespace engine::ui
