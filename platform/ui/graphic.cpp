/*
 * Works out the colour a UI element is drawn with from its own values and the faders above it, and
 * reports elements whose placement keeps them from showing.
 */
#include "platform/ui/graphic.h"

#include "platform/core/reflection.h"

#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"
#include "platform/ui/group_fader.h"
#include "platform/ui/rect_transform.h"

namespace engine::ui {

void Graphic::Describe(TypeBuilder<Graphic>& t) {
  t.Field("color", &Graphic::color_, "Colour (and alpha) it is drawn with");
  t.Field("raycastTarget", &Graphic::raycastTarget_, "Whether it takes pointer hits");
}

// An authored alpha of 0.8, a tint alpha of 0.5 and a fader product of 0.5 give 0.2; faders leave
// red, green and blue alone.
ColorRGBA Graphic::EffectiveColor() const {
  return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b,
          color_.a * tint_.a * GroupFader::EffectiveAlpha(entity())};
}

RectTransform* Graphic::rectTransform() const {
  return GetRectTransform(entity());
}

void Graphic::Validate(ContentReport& report) const {
  std::string where = entity().path();
  // Only the first problem found is reported.
  if (!rectTransform())
    report.Error(where,
                 "a UI element needs a RectTransform (set \"transformType\": \"RectTransform\")");
  else if (!Canvas::RootOf(entity()))
    report.Warning(where, "this UI element is not under a Canvas: it is neither drawn nor hit");
}

}  // namespace engine::ui
