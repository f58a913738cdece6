#include "platform/ui/ui_types.h"

#include "platform/scene/scene_types.h"
#include "platform/ui/basic_text.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/group_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/world_text.h"

namespace engine::ui {

void RegisterUiTypes(TypeRegistry& r) {
  RegisterSceneTypes(r);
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

  r.Register<RectTransform, Transform>("RectTransform");
  r.Register<Canvas, Component>("Canvas");
  r.Register<CanvasScaler, Component>("CanvasScaler");
  r.Register<GroupFader, Component>("GroupFader");
  r.Register<Graphic, Component>("Graphic");
  r.Register<Image, Graphic>("Image");
  r.Register<TextGraphic, Graphic>("TextGraphic");
  r.Register<Text, TextGraphic>("Text");
  r.Register<BasicText, TextGraphic>("BasicText");
  r.Register<WorldText, Component>("WorldText");
  r.Register<Button, Component>("Button");
  r.Register<Slider, Component>("Slider");
  r.Register<UiEventSystem, Component>("UiEventSystem");
}

}  // namespace engine::ui
