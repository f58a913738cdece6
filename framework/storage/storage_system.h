// StorageSystem: keeps the listed variables in one save file ("data.pv") in
// the app's private data folder. Initialize loads it into the variables,
// notifying them, and reports itself initialised twice; while enabled, every
// event of onSaveEvents rewrites the file atomically (temporary file, sync,
// rename: a crash never truncates it). A failed read or write logs an error
// naming the file and the reason, and the game goes on; Save returns false
// and fires onSaveFailed with that reason (the runner repeats it on standard
// error, where a player sees it). Loading first removes the temporary files
// of interrupted saves (one log line). A file that exists but cannot be read
// or holds no usable data is moved aside ("data.pv.corrupt-N") before
// anything can be written over it; when even that fails, every save of the
// run is refused with an error. A file of which only some values cannot be
// used is loaded, and a copy of it is kept the same way. A save asked for
// before the first load, or by a listener during a load, is held and done
// once when the load ends: written then, the file would take values it has
// not yet given back, and a run that ended before the next save would lose
// what it held.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/events.h"
#include "framework/core/mirn_system.h"
#include "framework/storage/persistent_storage.h"
#include "framework/storage/stored_game_data.h"
#include "platform/core/callback_list.h"

class StorageSystem : public MIRN::Systems::Core::MirnSystem {
 public:
  static void Describe(engine::TypeBuilder<StorageSystem>& t);

  void OnEnabled() override;
  void Initialize() override;
  void Validate(engine::ContentReport& report) const override;

  void Load();
  // True when the file was written; false too when the save is held until
  // a load ends.
  bool Save();
  // Every listed variable back to its default (authored name "Reset"); the
  // system reset of MirnSystem only clears the initialised flag.
  void ResetVariables() { _gameData.Reset(); }

  StoredGameData& gameData() { return _gameData; }
  std::vector<engine::Ref<MIRN::Systems::Core::Events::SimpleEvent>> onSaveEvents;
  std::string fileName = "data.pv";
  // Fired with the reason after a write that failed (not authored).
  engine::CallbackList<std::string_view> onSaveFailed;
  MIRNUtility_PersistentStorage& storageUtility() { return _storageUtility; }

 private:
  void SaveOnEvent() { Save(); }
  void ReadSaveFile();
  // The save file in the data folder (a StorageError for a name outside it).
  std::filesystem::path SaveFilePath() const;
  void RemoveStaleTemporaryFiles();
  void KeepUnusableFile(const std::string& why);
  void KeepCopyOf(const std::string& text);
  void HoldSave();

  StoredGameData _gameData;
  MIRNUtility_PersistentStorage _storageUtility;
  // Why saving is refused in this run; empty while it is not.
  std::string saveBlocked_;
  bool loadedOnce_ = false;
  bool loading_ = false;
  bool saveHeld_ = false;  // asked for while loading or before the first load
};
