// ShippedContentTest: the shipped content loaded, checked and started in
// process, as the runner starts it: a fresh save folder, the English locale
// (the language follows it when none is saved), the scene instantiated, a
// UI event system with a finger on a 1080 x 1920 screen, and 40 frames run
// so that start-up is over and the gameplay screen has faded in.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/storage/app_data_folder.h"
#include "game/registration/game_types.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/io/data_folder.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/ui_event_system.h"

namespace testing_support {

class ShippedContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runner::RegisterGameTypes();
    setenv("LC_ALL", "en_US.UTF-8", 1);
    char pattern[] = "/tmp/shipped-content-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
    MIRN::Systems::Storage::AppDataFolder::Set(engine::io::DataFolder(dataDir));
    loader.Load(engine::ContentLoader::ReadFolder("content"));
    engine::ContentReport report;
    loader.Validate(report);
    for (auto& e : report.entries()) ADD_FAILURE() << e.where << ": " << e.message;
    assets.EnableAll();
    loader.InstantiateScene(engine.scene());
    events = engine.scene().CreateEntity("Events")->AddComponent<engine::ui::UiEventSystem>();
    finger = std::make_unique<engine::ui::PointerDriver>(*events, engine::Vec2{1080, 1920},
                                                         engine::ui::ScreenOrigin::TopLeft);
    engine.Tick(40);
  }
  void TearDown() override {
    assets.DisableAll();
    std::filesystem::remove_all(dataDir);
  }

  std::string dataDir;
  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  engine::AssetDatabase assets{&engine};
  engine::ContentLoader loader{assets};
  std::unique_ptr<engine::ui::PointerDriver> finger;
  engine::ui::UiEventSystem* events = nullptr;
};

}  // namespace testing_support
