// A fixture for the UI framework's tests: an engine on the hand-driven clock
// (Tick = 1/60 s), the UI types registered, an asset database, the console
// captured, and a UISystem with helpers to make states.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "framework/ui/ui_types.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::UI::testing {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    RegisterUiFrameworkTypes(engine::TypeRegistry::Global());
    system = assets.Create<UISystem>("UI");
  }

  UIState* State(const std::string& name, bool popUp = false) {
    auto* s = assets.Create<UIState>(name);
    s->_system = system;
    s->isPopUp = popUp;
    return s;
  }

  // Loads one content file, enables its assets and copies its scene into the
  // live scene (the fixture's UISystem is the asset "UI").
  std::vector<engine::Entity*> Load(const std::string& json) {
    auto& loader = *loaders.emplace_back(std::make_unique<engine::ContentLoader>(assets));
    loader.Load({{"test.json", json}});
    assets.EnableAll();
    return loader.InstantiateScene(engine.scene());
  }
  // The problems Validate reports for one content file, as "where: message".
  static std::vector<std::string> Check(const std::string& json) {
    engine::AssetDatabase db;
    engine::ContentLoader l(db);
    l.Load({{"check.json", json}});
    engine::ContentReport report;
    l.Validate(report);
    std::vector<std::string> out;
    for (auto& e : report.entries()) out.push_back(e.where + ": " + e.message);
    return out;
  }

  void Frames(int n) { engine.Tick(n); }
  // Seconds of game time in whole frames (30 frames = 0.5 s).
  static int FramesFor(double seconds) { return static_cast<int>(seconds * 60 + 0.5); }

  std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (auto& l : console.sink().lines())
      if (l.severity == engine::Severity::Warning) out.push_back(l.text);
    return out;
  }

  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  engine::AssetDatabase assets{&engine};
  std::vector<std::unique_ptr<engine::ContentLoader>> loaders;
  UISystem* system = nullptr;
};

}  // namespace MIRN::Systems::UI::testing
