// StorageSystem: keeps the listed variables (StoredGameData) in one save
// file, by default "data.pv", in the app's private data folder.
//
// Initialize loads the file into the variables, notifying their listeners
// ("File does not exist" when there is none), and reports itself initialised
// twice (once from the end of Load, once after it). While enabled it saves on
// every event of onSaveEvents. Saving rewrites the whole file atomically
// (temporary file, sync, rename), so a crash never leaves a truncated file.
// A read or write that fails logs an error naming the file and the reason
// and the game goes on; Save then returns false and claims nothing.
// ResetVariables (authored name "Reset") resets every listed variable; the
// system reset of MirnSystem only clears the initialised flag.
#pragma once

#include <string>
#include <vector>

#include "framework/core/events.h"
#include "framework/core/mirn_system.h"
#include "framework/storage/persistent_storage.h"
#include "framework/storage/stored_game_data.h"

class StorageSystem : public MIRN::Systems::Core::MirnSystem {
 public:
  static void Describe(engine::TypeBuilder<StorageSystem>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  void Initialize() override;
  void Validate(engine::ContentReport& report) const override;

  void Load();
  // True when the file was written.
  bool Save();
  void ResetVariables() { _gameData.Reset(); }

  StoredGameData& gameData() { return _gameData; }
  std::vector<engine::Ref<MIRN::Systems::Core::Events::SimpleEvent>> onSaveEvents;
  std::string fileName = "data.pv";
  MIRNUtility_PersistentStorage& storageUtility() { return _storageUtility; }

 private:
  void SaveOnEvent() { Save(); }

  StoredGameData _gameData;
  MIRNUtility_PersistentStorage _storageUtility;
};
