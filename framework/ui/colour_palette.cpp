/*
 * Moves materials and UI images between their authored look and a palette look as a saved switch
 * changes. Apply reads the switch and hands it to Set, which touches the materials only when the
 * value differs from applied_. originals_ holds the materials' authored values from switching on
 * until switching off. Image colours are not stored: SwapImageColours recognises them by value in
 * both directions.
 */
#include "framework/ui/colour_palette.h"

#include <cmath>

#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/render/material.h"
#include "platform/ui/image.h"

namespace MIRN::Systems::UI {
namespace {

constexpr const char* kPattern = "_Pattern";

// Allows a difference below 0.001 in each channel, alpha included: 0.5 and 0.5005 match, 0.5 and
// 0.502 do not.
bool Near(const engine::ColorRGBA& a, const engine::ColorRGBA& b) {
  return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f &&
         std::abs(a.b - b.b) < 1e-3f && std::abs(a.a - b.a) < 1e-3f;
}

}  // namespace

void PaletteMaterial::Describe(engine::TypeBuilder<PaletteMaterial>& t) {
  t.Field("material", &PaletteMaterial::material, "The material the palette recolours");
  t.Field("color", &PaletteMaterial::color, "Its colour in the palette");
  t.Field("pattern", &PaletteMaterial::pattern,
          "Its pattern in the palette: 0 none, 1 stripes, 2 checks");
}

void PaletteColour::Describe(engine::TypeBuilder<PaletteColour>& t) {
  t.Field("from", &PaletteColour::from, "An authored UI image colour");
  t.Field("to", &PaletteColour::to, "The colour such images take in the palette");
}

void ColourPalette::Describe(engine::TypeBuilder<ColourPalette>& t) {
  t.Field("_enabled", &ColourPalette::_enabled,
          "The saved switch: true shows the palette's colours and patterns");
  t.Field("materials", &ColourPalette::materials, "Materials and their palette look");
  t.Field("uiColours", &ColourPalette::uiColours, "UI image colours and their palette ones");
}

void ColourPalette::OnEnabled() {
  if (auto* v = _enabled.get()) {
    subscriptions_.Add(*v, v->onValueChanged,
                       engine::Callback<>::Bind<&ColourPalette::Apply>(this));
    Apply();
  }
}

void ColourPalette::OnDisabled() {
  // Dropped before the restore, so a later write of the variable cannot bring the palette back.
  subscriptions_.Clear();
  // Passes false outright, since the saved variable may still be true and has to keep the player's
  // choice.
  Set(false);
}

void ColourPalette::Apply() {
  Set(_enabled && _enabled->Value());
}

void ColourPalette::Set(bool on) {
  // A repeated "on" must not reach the material loop: originals_ would then record palette colours
  // as authored ones.
  if (on == applied_) {
    // The scene's images may have come after the last change (the canvas
    // is made after the assets): bring them in step.
    if (on) SwapImageColours(true);
    return;
  }
  applied_ = on;
  if (on) {
    originals_.clear();
    for (const PaletteMaterial& entry : materials) {
      engine::Material* m = entry.material.get();
      if (!m) continue;
      // Read before the two writes below. hadPattern tells a material that lacked the parameter
      // from one whose value was 0.
      originals_.push_back({m, m->color(), m->GetFloat(kPattern), m->HasProperty(kPattern)});
      m->SetColor(entry.color);
      m->SetFloat(kPattern, entry.pattern);
    }
  } else {
    for (const Original& o : originals_) {
      o.material->SetColor(o.color);
      // A material that had the pattern gets its old value back, such as 2. One that gained it
      // from the palette gets 0, and one that still lacks it is left alone.
      if (o.hadPattern || o.material->HasProperty(kPattern))
        o.material->SetFloat(kPattern, o.hadPattern ? o.pattern : 0.0f);
    }
    originals_.clear();
  }
  SwapImageColours(on);
}

void ColourPalette::SwapImageColours(bool toPalette) {
  engine::Engine* e = engineIfAny();
  if (!e || uiColours.empty()) return;
  for (engine::ui::Image* image : e->scene().FindAll<engine::ui::Image>(true))
    for (const PaletteColour& swap : uiColours) {
      const engine::ColorRGBA& from = toPalette ? swap.from : swap.to;
      if (!Near(image->color(), from)) continue;
      image->SetColor(toPalette ? swap.to : swap.from);
      // One swap per image. With entries red to blue and blue to green, a red image stops at blue
      // instead of running on to green.
      break;
    }
}

void ColourPalette::Validate(engine::ContentReport& report) const {
  if (!_enabled) report.Error(name() + "/_enabled", "a BoolVariable is required");
  for (size_t i = 0; i < materials.size(); ++i) {
    const std::string where = name() + "/materials/" + std::to_string(i);
    if (!materials[i].material) report.Error(where + "/material", "a Material is required");
    const float p = materials[i].pattern;
    if (p != 0 && p != 1 && p != 2)
      report.Warning(where + "/pattern", "a pattern is 0 (none), 1 (stripes) or 2 (checks)");
  }
}

}  // namespace MIRN::Systems::UI
