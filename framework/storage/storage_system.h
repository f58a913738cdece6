// StorageSystem: keeps the listed variables in one save file ("data.pv") in
// the app's private data folder. Initialize loads it into the variables,
// notifying them, and reports itself initialised twice; while enabled, every
// event of onSaveEvents asks for the file to be rewritten atomically
// (temporary file, sync, rename: a crash never truncates it).
//
// Saves are written off the frame thread. The saves asked for in a frame are
// one: at the frame's end the values are taken as a text, which a writer
// thread writes once no newer text has come for two seconds (at most five
// after the first: SaveWriter), so a run killed at any moment leaves the old
// file or a new one, losing at most those seconds. An event of
// onSaveNowEvents (pausing, quitting, a completed level), disabling the
// system and Save() write at once and wait. Outside a frame, or without an
// engine, a save asked for is written at once too. A save of the values the
// file already holds (or is about to) writes nothing: a level's end raised
// several times in a frame is one write.
//
// The system locks its data folder (FolderLock) at its first load: when
// another process holds it, the values are loaded but nothing is saved in
// this run, said once as an error and through onSaveFailed. An entry at the
// save file's name that is no file (a folder, a link, a device) is moved
// aside like an unusable file, never what a link points at. A save file
// larger than 8 MiB is not read (moved aside the same way).
//
// A failed read or write logs an error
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

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/events.h"
#include "framework/core/mirn_system.h"
#include "framework/storage/persistent_storage.h"
#include "framework/storage/save_writer.h"
#include "framework/storage/stored_game_data.h"
#include "platform/core/callback_list.h"
#include "platform/io/folder_lock.h"

namespace engine {
class Engine;
}

class StorageSystem : public MIRN::Systems::Core::MirnSystem {
 public:
  static void Describe(engine::TypeBuilder<StorageSystem>& t);

  StorageSystem();
  ~StorageSystem() override;

  void OnEnabled() override;
  void OnDisabled() override;
  void Initialize() override;
  void Validate(engine::ContentReport& report) const override;

  void Load();
  // Writes the values now and waits. True when the file was written; false
  // too when the save is held until a load ends.
  bool Save();
  // Asks for a save: written after the frame (see above).
  void RequestSave();
  // Writes what was asked for and waits for the writer (a save asked for in
  // this frame included).
  void Flush();
  // Files written by the writer thread so far.
  unsigned long filesWritten() const { return writer_ ? writer_->writes() : 0; }
  // Every listed variable back to its default (authored name "Reset"); the
  // system reset of MirnSystem only clears the initialised flag.
  void ResetVariables() { _gameData.Reset(); }

  StoredGameData& gameData() { return _gameData; }
  std::vector<engine::Ref<MIRN::Systems::Core::Events::SimpleEvent>> onSaveEvents;
  std::vector<engine::Ref<MIRN::Systems::Core::Events::SimpleEvent>> onSaveNowEvents;
  std::string fileName = "data.pv";
  // Fired with the reason after a write that failed (not authored).
  engine::CallbackList<std::string_view> onSaveFailed;
  MIRNUtility_PersistentStorage& storageUtility() { return _storageUtility; }

 private:
  void SaveOnEvent() { RequestSave(); }
  void SaveNowOnEvent() { Save(); }
  // Hands the values to the writer; false when saving is held or refused.
  bool SubmitSnapshot();
  void AtFrameEnd();
  // Logs what the writer did and fires onSaveFailed; the outcome of
  // `generation` when it is among them.
  std::optional<MIRN::Systems::Storage::SaveWriter::Outcome> CollectOutcomes(
      unsigned long generation = 0);
  void LockDataFolder();
  void MoveAsideEntryThatIsNoFile();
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
  bool saveHeld_ = false;     // asked for while loading or before the first load
  bool savePending_ = false;  // asked for in this frame
  bool folderInUse_ = false;  // another process holds the data folder
  std::unique_ptr<MIRN::Systems::Storage::SaveWriter> writer_;
  std::optional<engine::io::FolderLock> lock_;
  engine::Engine* stageEngine_ = nullptr;
  uint32_t stage_ = 0;
  unsigned long lastSubmitted_ = 0;  // generation of the last text handed over
  // The last text handed over, while it is known to be (or become) the file's.
  std::string submittedText_;
  bool submittedValid_ = false;
  bool sameAsSubmitted_ = false;  // the last snapshot held the same text
};
