// TextElement: the base of components that drive the text widget on their
// own entity. ThisText finds the widget on first use and caches it; a
// destroyed widget is looked up again.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"
#include "platform/ui/text.h"

namespace MIRN::Systems::UI {

class TextElement : public engine::Component {
 public:
  void Validate(engine::ContentReport& report) const override;

 protected:
  engine::ui::Text* ThisText();
  virtual void SetText(std::string text);

 private:
  engine::Ref<engine::ui::Text> _text;
};

}  // namespace MIRN::Systems::UI
