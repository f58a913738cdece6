// InputRig: the pointer set-up of a game scene, built in code for tests: a
// main camera, the UI event system, a canvas whose screen-covering input area
// forwards to the hub, and a finger. Finger actions given to Next() run in the
// input stage of the next frame, where the window backend feeds them, so a
// press and the routines it starts see the same frame order as in the game.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "framework/input/custom_input.h"
#include "framework/input/input_area.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"

namespace testing_support {

class InputRig {
 public:
  InputRig(engine::Engine& engine, MIRN::Systems::Input::CustomInput& hub) : engine_(engine) {
    engine::Scene& scene = engine.scene();
    engine::Entity* cameraEntity = scene.CreateEntity("Main Camera");
    cameraEntity->SetTag("MainCamera");
    camera = cameraEntity->AddComponent<engine::Camera>();
    events = scene.CreateEntity("EventSystem")->AddComponent<engine::ui::UiEventSystem>();
    const auto* rect = engine::TypeRegistry::Global().Find<engine::ui::RectTransform>();
    engine::Entity* canvas = scene.CreateEntity("InputCanvas", nullptr, rect);
    canvas->AddComponent<engine::ui::Canvas>();
    area = scene.CreateEntity("InputArea", &canvas->transform(), rect);
    engine::ui::GetRectTransform(*area)->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    area->AddComponent<engine::ui::Image>()->SetRaycastTarget(true);
    area->SetActive(false);  // the hub must be set before the area is enabled
    area->AddComponent<MIRN::Systems::Input::InputArea>()->_customInput = &hub;
    area->SetActive(true);
    finger.emplace(*events);
    engine.AddStage(engine::FrameStage::Input, [this] {
      if (pending_.empty()) return;
      auto action = std::move(pending_.front());
      pending_.pop_front();
      action();
    });
  }

  // Runs `action` in the input stage of the next frame (one action a frame).
  void Next(std::function<void()> action) { pending_.push_back(std::move(action)); }
  // A press, a move or a release in the next frame; the frame is run.
  void PressInNextFrame(float x, float y) {
    Step([this, x, y] { finger->Press(x, y); });
  }
  void MoveInNextFrame(float x, float y) {
    Step([this, x, y] { finger->MoveTo(x, y); });
  }
  void ReleaseInNextFrame() {
    Step([this] { finger->Release(); });
  }

  engine::Camera* camera = nullptr;
  engine::ui::UiEventSystem* events = nullptr;
  engine::Entity* area = nullptr;
  std::optional<engine::ui::PointerDriver> finger;

 private:
  void Step(std::function<void()> action) {
    Next(std::move(action));
    engine_.Tick();
  }

  engine::Engine& engine_;
  std::deque<std::function<void()>> pending_;
};

}  // namespace testing_support
