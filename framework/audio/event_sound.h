// EventSound: plays an AudioData (its sound set 0) each time an event asset
// is raised, while the component is enabled. Both fields are required; at
// run time a missing sound warns once and plays nothing.
#pragma once

#include "framework/audio/audio_data.h"
#include "framework/core/events.h"
#include "platform/scene/component.h"

namespace MIRN::Systems::Audio {

class EventSound : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<EventSound>& t);

  void OnEnabled() override;
  void OnEvent();
  void Validate(engine::ContentReport& report) const override;

 private:
  engine::Ref<AudioData> _audio;
  engine::Ref<Core::Events::SimpleEvent> _event;
  bool warned_ = false;
};

}  // namespace MIRN::Systems::Audio
