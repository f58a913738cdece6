// Shared set-up of the UI tests: a live scene with the UI types registered and
// helpers that build UI entities and compare vectors with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/reflection.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/display.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_types.h"

namespace engine::ui {

inline void PrintTo(const Vec2& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ")";
}

inline ::testing::AssertionResult Near(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
  if (std::fabs(actual.x - expected.x) <= tolerance &&
      std::fabs(actual.y - expected.y) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not ("
                                       << expected.x << ", " << expected.y << ")";
}

inline Vec2 XY(const Vec3& v) {
  return {v.x, v.y};
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiTypes(TypeRegistry::Global());
    scene.SetService(&display);
  }

  Entity* Ui(const std::string& name, Entity* parent = nullptr) {
    return scene.CreateEntity(name, parent ? &parent->transform() : nullptr,
                              TypeRegistry::Global().Find<RectTransform>());
  }
  static RectTransform& Rt(Entity* e) { return *GetRectTransform(*e); }

  // A root canvas of `screen` pixels without a scaler (1 pixel per unit).
  Entity* MakeCanvas(const std::string& name = "Canvas", Vec2 screen = {1080, 1920}) {
    Entity* e = Ui(name);
    e->AddComponent<Canvas>()->SetScreenSize(screen);
    return e;
  }
  // A child rect at absolute canvas-local placement: point anchors at the
  // parent's centre, pivot centre.
  Entity* Box(const std::string& name, Entity* parent, Vec2 center, Vec2 size) {
    Entity* e = Ui(name, parent);
    Rt(e).SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, center, size);
    return e;
  }

  Display display;  // what the app's engine would provide
  Scene scene;
};

}  // namespace engine::ui
