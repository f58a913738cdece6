// A fixture for storage tests: the storage types registered, a temporary
// folder installed as the app's data folder (the default is restored
// afterwards), no installed encryption keys, and the console captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/storage/app_data_folder.h"
#include "framework/storage/encryption_settings.h"
#include "framework/storage/storage_types.h"
#include "platform/core/console.h"
#include "platform/core/reflection.h"
#include "tests/support/temp_folder.h"

namespace storage_testing {

class StorageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    MIRN::Systems::Storage::RegisterStorageTypes(engine::TypeRegistry::Global());
    MIRN::Systems::Storage::AppDataFolder::Set(engine::io::DataFolder(folder.Path()));
    MIRN::Systems::Storage::EncryptionSettings::Uninstall();
  }
  void TearDown() override {
    MIRN::Systems::Storage::AppDataFolder::UseDefault();
    MIRN::Systems::Storage::EncryptionSettings::Uninstall();
  }
  std::vector<std::string> Lines() const { return console.texts(); }
  std::vector<engine::RecordingSink::Line> Records() { return console.sink().lines(); }

  engine::io::testing::TempFolder folder;
  engine::ScopedConsoleCapture console;
};

}  // namespace storage_testing
