// ImageElement: the base of components that drive the image widget on their
// own entity. ThisImage finds the widget on first use and caches it; a
// destroyed widget is looked up again.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"
#include "platform/ui/image.h"

namespace MIRN::Systems::UI {

class ImageElement : public engine::Component {
 public:
  engine::ui::Image* ThisImage();
  virtual void SetImage(std::string picture);
  void Validate(engine::ContentReport& report) const override;

 private:
  engine::Ref<engine::ui::Image> _image;
};

}  // namespace MIRN::Systems::UI
