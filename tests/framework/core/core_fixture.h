// A fixture for framework tests: an engine on the hand-driven clock, the
// core types registered, and the console captured.
#pragma once

#include <gtest/gtest.h>

#include "framework/core/core_types.h"
#include "platform/assets/asset_database.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"

namespace testing_support {

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { MIRN::Systems::Core::RegisterCoreTypes(engine::TypeRegistry::Global()); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick();
  }
  std::vector<std::string> Lines() const { return console.texts(); }

  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  engine::AssetDatabase assets{&engine};
};

}  // namespace testing_support
