// ColourPalette: the player's colour-blind switch. While its saved
// BoolVariable is on, each listed material takes the palette's colour and a
// pattern (the "_Pattern" parameter the renderer reads: 1 stripes, 2 checks),
// so that walls, blades and targets differ by more than their hue; each
// listed UI colour is swapped likewise on every Image of the scene that has
// it. Off (and when the palette is disabled), everything it changed gets its
// authored colour and pattern back. It applies the variable when enabled
// and at every write of it.
#pragma once

#include <vector>

#include "framework/variables/typed_variables.h"
#include "platform/assets/asset_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/core/subscriptions.h"

namespace engine {
class Material;
}

namespace MIRN::Systems::UI {

struct PaletteMaterial {
  static void Describe(engine::TypeBuilder<PaletteMaterial>& t);
  engine::Ref<engine::Material> material;
  engine::ColorRGBA color;
  float pattern = 0;  // 0 none, 1 stripes, 2 checks
};

struct PaletteColour {
  static void Describe(engine::TypeBuilder<PaletteColour>& t);
  engine::ColorRGBA from;
  engine::ColorRGBA to;
};

class ColourPalette : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<ColourPalette>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  // A missing variable or material is an error; a pattern other than 0, 1
  // or 2 is a warning.
  void Validate(engine::ContentReport& report) const override;

  bool applied() const { return applied_; }

  engine::Ref<Core::ReactiveVariables::BoolVariable> _enabled;
  std::vector<PaletteMaterial> materials;
  std::vector<PaletteColour> uiColours;

 private:
  struct Original {
    engine::Material* material;
    engine::ColorRGBA color;
    float pattern;
    bool hadPattern;
  };
  void Apply();
  void Set(bool on);
  // Every enabled scene Image whose colour is `from` takes `to`.
  void SwapImageColours(bool toPalette);

  std::vector<Original> originals_;
  bool applied_ = false;
  engine::Subscriptions subscriptions_;
};

}  // namespace MIRN::Systems::UI
