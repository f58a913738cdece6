#include "framework/storage/storage_system.h"

#include "framework/core/log.h"
#include "framework/storage/data_files.h"
#include "framework/storage/storage_error.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/io/data_folder.h"
#include "platform/io/files.h"

#include <sys/stat.h>

using MIRN::Systems::Storage::StorageError;
using MIRN::Systems::Utility::Log;
using MIRN::Systems::Utility::CallbackExtensions::Fire;

void StorageSystem::Describe(engine::TypeBuilder<StorageSystem>& t) {
  t.Field("_gameData", &StorageSystem::_gameData, "The variables saved");
  t.Field("onSaveEvents", &StorageSystem::onSaveEvents,
          "Events that each ask for a save (the saves of a frame are written once, after it)",
          engine::ReferenceRole::Hears);
  t.Field("onSaveNowEvents", &StorageSystem::onSaveNowEvents,
          "Events that each write the file at once and wait for it (pausing, quitting, the end "
          "of a level)",
          engine::ReferenceRole::Hears);
  t.Field("fileName", &StorageSystem::fileName, "Save file name in the data folder");
  t.Method("Load", &StorageSystem::Load, "Reads the save file into the variables");
  t.Method("Save", &StorageSystem::SaveOnEvent,
           "Asks for the variables to be written to the save file");
  t.Method("Reset", &StorageSystem::ResetVariables, "Resets every saved variable to its default");
}

StorageSystem::StorageSystem() = default;

StorageSystem::~StorageSystem() {
  if (stageEngine_) stageEngine_->RemoveStage(stage_);
  if (writer_) writer_->Flush();
}

void StorageSystem::OnEnabled() {
  MirnSystem::OnEnabled();
  for (auto& event : onSaveEvents)
    subscriptions_.Subscribe(event.get(),
                             engine::Callback<>::Bind<&StorageSystem::SaveOnEvent>(this));
  for (auto& event : onSaveNowEvents)
    subscriptions_.Subscribe(event.get(),
                             engine::Callback<>::Bind<&StorageSystem::SaveNowOnEvent>(this));
}

// What was asked for is written before the system lets go of its variables.
void StorageSystem::OnDisabled() {
  MirnSystem::OnDisabled();
  if (stageEngine_) stageEngine_->RemoveStage(stage_);
  stageEngine_ = nullptr;
  Flush();
}

void StorageSystem::Initialize() {
  MirnSystem::Initialize();
  Load();
  // Load has fired it already: the system is marked initialised twice and
  // its end line is logged twice at start, which is intended.
  Fire(onSystemInitialized);
}

void StorageSystem::Load() {
  // Ends the load even when a listener of a loaded variable throws, so that
  // saving is not held for the rest of the run.
  struct LoadScope {
    StorageSystem& storage;
    explicit LoadScope(StorageSystem& s) : storage(s) { storage.loading_ = true; }
    ~LoadScope() {
      // loadedOnce_ is set even when reading failed, so a missing or unusable file does not hold
      // back later saves.
      storage.loading_ = false;
      storage.loadedOnce_ = true;
    }
  };
  {
    // The scope has to end before saveHeld_ is tested: with loading_ still true, the Save below
    // would only be held again.
    LoadScope scope(*this);
    ReadSaveFile();
  }
  if (saveHeld_) {
    saveHeld_ = false;
    Save();
  }
  // By now loading_ is false, so a save that a listener asks for here is no longer held.
  Fire(onSystemInitialized);
}

void StorageSystem::ReadSaveFile() {
  // No write of this system may run while stale temporary files are removed.
  if (writer_) writer_->Flush();
  CollectOutcomes();
  if (!folderInUse_) saveBlocked_.clear();  // an entry that blocked saving may be mended
  submittedValid_ = false;                  // the file may be another one now
  try {
    LockDataFolder();
    MoveAsideEntryThatIsNoFile();
    RemoveStaleTemporaryFiles();
    if (_storageUtility.FileExists(fileName)) {
      std::string text;
      std::string unusable;
      try {
        text = _storageUtility.ReadFile(fileName);
      } catch (const StorageError& e) {
        Log::Error(std::string("Saved data not loaded: ") + e.what());
        unusable = "could not be read";
      }
      if (unusable.empty()) {
        const StoredGameData::LoadResult result = _gameData.Load(text);
        if (result == StoredGameData::LoadResult::Unusable) unusable = "holds no usable data";
        if (result == StoredGameData::LoadResult::PartlyLoaded) KeepCopyOf(text);
      }
      if (!unusable.empty()) KeepUnusableFile(unusable);
    } else {
      Log::Message("File does not exist");
    }
  } catch (const StorageError& e) {
    Log::Error(std::string("Saved data not loaded: ") + e.what());
  }
}

void StorageSystem::LockDataFolder() {
  if (lock_) return;
  const std::filesystem::path root = _storageUtility.Folder().Root();
  auto lock = engine::io::FolderLock::TryLock(root);
  if (lock) {
    lock_ = std::move(lock).Value();
    return;
  }
  if (!engine::io::FolderLock::HeldElsewhere(lock.Message())) {
    // A folder that cannot be locked (one that is not there and cannot be
    // made, say): saves say why they fail.
    Log::Warning("Data folder not locked: " + lock.Message());
    return;
  }
  folderInUse_ = true;
  saveBlocked_ = "the data folder " + root.string() +
                 " is in use by another runner; nothing is saved in this run";
  Log::Error("Progress not saved: " + saveBlocked_);
  onSaveFailed.Fire(saveBlocked_);
}

// A folder, a link or a device where the save file belongs is moved aside
// itself (a link's target is never touched), so that a fresh file is saved.
void StorageSystem::MoveAsideEntryThatIsNoFile() {
  const engine::io::DataFolder folder = _storageUtility.Folder();
  const std::filesystem::path name = std::filesystem::path(fileName).lexically_normal();
  if (name.has_parent_path() && !folder.Resolve(name.parent_path().string())) return;
  const std::filesystem::path entry = folder.Root() / name;
  struct stat info {};
  if (::lstat(entry.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return;
  const char* what = S_ISDIR(info.st_mode)   ? "is a folder"
                     : S_ISLNK(info.st_mode) ? "is a link"
                                             : "is a special file";
  auto aside = engine::io::MoveAside(entry, "corrupt");
  if (aside) {
    Log::Warning("Saved data " + entry.string() + " " + what + ", not a file; it is kept as " +
                 aside.Value().string() + " and a new " + fileName + " will be written");
    return;
  }
  saveBlocked_ = entry.string() + " " + what + " and cannot be moved aside (" + aside.Message() +
                 "); nothing is saved in this run";
  Log::Error("Saved data " + saveBlocked_);
}

std::filesystem::path StorageSystem::SaveFilePath() const {
  return MIRN::Systems::Storage::ResolveDataFile(_storageUtility.Folder(), fileName, "ReadFile");
}

void StorageSystem::RemoveStaleTemporaryFiles() {
  const auto path = SaveFilePath();
  auto removed = engine::io::RemoveStaleTemporaryFiles(path);
  if (!removed) {
    Log::Warning("Temporary files of interrupted saves not removed: " + removed.Message());
  } else if (!removed.Value().empty()) {
    Log::Message("Removed " + std::to_string(removed.Value().size()) +
                 " temporary file(s) of interrupted saves from " + path.parent_path().string());
  }
}

void StorageSystem::KeepUnusableFile(const std::string& why) {
  const auto path = SaveFilePath();
  auto aside = engine::io::MoveAside(path, "corrupt");
  if (aside) {
    Log::Warning("Saved data " + path.string() + " " + why + "; it is kept as " +
                 aside.Value().string() + " and a new " + fileName + " will be written");
    return;
  }
  if (!saveBlocked_.empty()) return;  // a lock or an entry said why first
  saveBlocked_ = path.string() + " " + why + " and cannot be moved aside (" + aside.Message() +
                 "); it is left as it is and nothing is saved in this run";
  Log::Error("Saved data " + saveBlocked_);
}

// Saves held during a load are the ordinary case (listeners of the loaded
// variables ask for them); one before any load is told, since a storage
// system that is never loaded never saves.
void StorageSystem::HoldSave() {
  // Logs only the first request before any load: during a load loading_ is true, after one
  // loadedOnce_ is, and a repeated request finds saveHeld_ already set.
  if (!loading_ && !loadedOnce_ && !saveHeld_)
    Log::Message("Saving is held until " + fileName + " has been loaded");
  saveHeld_ = true;
}

// The next save writes the variables whose members could not be used with
// their own values: a copy keeps what the file held.
void StorageSystem::KeepCopyOf(const std::string& text) {
  const auto path = SaveFilePath();
  // Unlike in KeepUnusableFile, the original stays under its own name, and a failure here only
  // warns and does not block saving.
  auto copy = engine::io::CopyAside(path, "corrupt", text);
  if (copy)
    Log::Warning("Saved data " + path.string() + " has values that could not be used; a copy is " +
                 "kept as " + copy.Value().string());
  else
    Log::Warning("Saved data " + path.string() + " has values that could not be used, and no " +
                 "copy of it could be kept (" + copy.Message() + ")");
}

bool StorageSystem::SubmitSnapshot() {
  savePending_ = false;
  if (loading_ || !loadedOnce_) {
    HoldSave();
    return false;
  }
  if (!saveBlocked_.empty()) {
    Log::Error("Progress not saved: " + saveBlocked_);
    return false;
  }
  engine::io::DataFolder folder = engine::io::DataFolder("/");
  try {
    folder = _storageUtility.Folder();
    MIRN::Systems::Storage::ResolveDataFile(folder, fileName, "WriteFile");
  } catch (const StorageError& e) {
    Log::Error(std::string("Progress not saved: ") + e.what());
    onSaveFailed.Fire(e.what());
    return false;
  }
  std::string text = _gameData.Save();
  // The values the file already holds (or is about to) are not written
  // again: an event raised several times in a frame is one save.
  if (submittedValid_ && text == submittedText_) {
    sameAsSubmitted_ = true;
    return true;
  }
  sameAsSubmitted_ = false;
  submittedText_ = text;
  submittedValid_ = true;
  if (!writer_) writer_ = std::make_unique<MIRN::Systems::Storage::SaveWriter>();
  // The writer thread gets the folder and the name by value: nothing it
  // touches is shared with the frame thread.
  lastSubmitted_ = writer_->Submit(
      [folder, name = fileName](const std::string& snapshot) {
        return MIRN::Systems::Storage::WriteDataFile(folder, name, snapshot);
      },
      std::move(text));
  return true;
}

std::optional<MIRN::Systems::Storage::SaveWriter::Outcome> StorageSystem::CollectOutcomes(
    unsigned long generation) {
  std::optional<MIRN::Systems::Storage::SaveWriter::Outcome> wanted;
  if (!writer_) return wanted;
  for (auto& outcome : writer_->TakeOutcomes()) {
    if (!outcome.written) {
      submittedValid_ = false;  // the next save writes whatever it holds
      Log::Error("Progress not saved: " + outcome.message);
      onSaveFailed.Fire(outcome.message);
    } else {
      // The lines of the last text taken, which is the one written.
      if (outcome.generation == lastSubmitted_) _gameData.AnnounceSaved(outcome.text);
      if (!outcome.message.empty()) Log::Warning("Progress saved, but " + outcome.message);
      if (engine::Trace::enabled())
        engine::Trace::Write("saved " + fileName + " (" + std::to_string(outcome.bytes) +
                             " bytes)");
    }
    if (outcome.generation == generation) wanted = std::move(outcome);
  }
  return wanted;
}

void StorageSystem::RequestSave() {
  if (loading_ || !loadedOnce_) {
    HoldSave();
    return;
  }
  engine::Engine* engine = engineIfAny();
  if (!engine || !engine->inFrame()) {
    Save();
    return;
  }
  savePending_ = true;
  if (!stageEngine_) {
    stageEngine_ = engine;
    stage_ = engine->AddStage(engine::FrameStage::Render, [this] { AtFrameEnd(); });
  }
}

void StorageSystem::AtFrameEnd() {
  if (savePending_) SubmitSnapshot();
  CollectOutcomes();
}

void StorageSystem::Flush() {
  if (savePending_) SubmitSnapshot();
  if (writer_) writer_->Flush();
  CollectOutcomes();
}

bool StorageSystem::Save() {
  if (!SubmitSnapshot()) return false;
  if (sameAsSubmitted_) {
    // Written already, or about to be: true once it is in place.
    if (writer_) writer_->Flush();
    CollectOutcomes();
    return submittedValid_;
  }
  const unsigned long generation = lastSubmitted_;
  writer_->Flush();
  auto outcome = CollectOutcomes(generation);
  return outcome && outcome->written;
}

void StorageSystem::Validate(engine::ContentReport& report) const {
  _gameData.Validate(report, AuthoredAt());
  if (auto path = engine::io::DataFolder("/").Resolve(fileName); !path)
    report.Error(AuthoredAt() + "/fileName", path.Message());
  for (size_t i = 0; i < onSaveEvents.size(); ++i)
    if (!onSaveEvents[i])
      report.Error(name() + "/onSaveEvents/" + std::to_string(i), "names no event");
  for (size_t i = 0; i < onSaveNowEvents.size(); ++i)
    if (!onSaveNowEvents[i])
      report.Error(name() + "/onSaveNowEvents/" + std::to_string(i), "names no event");
}
