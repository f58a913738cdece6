#include "platform/ui/safe_area.h"

#include "platform/core/content_report.h"
#include "platform/core/reflection.h"
#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"
#include "platform/ui/display.h"
#include "platform/ui/rect_transform.h"

namespace engine::ui {

void SafeArea::Describe(TypeBuilder<SafeArea>&) {}

void SafeArea::Fit() {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return;
  const Display& display = Display::Of(scene());
  const Vec2 size = display.size();
  const Rect safe = display.safeArea();
  const Vec2 min{safe.xMin() / size.x, safe.yMin() / size.y};
  const Vec2 max{safe.xMax() / size.x, safe.yMax() / size.y};
  if (rt->anchorMin() == min && rt->anchorMax() == max && rt->sizeDelta() == Vec2{}) return;
  // The anchored position is kept: it is where an animation moved the area
  // (a screen sliding in or parked off-screen), not part of its fit.
  rt->SetLayout(min, max, rt->pivot(), rt->anchoredPosition(), {});
}

void SafeArea::OnEnabled() {
  Fit();
}

void SafeArea::Validate(ContentReport& report) const {
  if (!dynamic_cast<const RectTransform*>(&transform()))
    report.Warning(entity().path(),
                   "a SafeArea needs a layout rectangle (transformType RectTransform)");
}

}  // namespace engine::ui
