// Image: a rectangle filled with a picture (or plain colour) and a material.
//
// sprite names an image asset or file ("" draws the colour alone); the
// renderer resolves it. The material is the image's own (see Material).
// Takes pointer hits by default. Derived images (a radial fill) extend
// OnEnabled after calling Image::OnEnabled.
#pragma once

#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/material.h"

namespace engine::ui {

class Image : public Graphic {
 public:
  static void Describe(TypeBuilder<Image>& t);

  Image() : Graphic(true) {}

  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
  Material& material() { return material_; }
  const Material& material() const { return material_; }

 private:
  std::string sprite_;
  Material material_;
};

}  // namespace engine::ui
