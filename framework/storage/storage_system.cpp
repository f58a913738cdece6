#include "framework/storage/storage_system.h"

#include "framework/core/log.h"
#include "framework/storage/data_files.h"
#include "framework/storage/storage_error.h"
#include "platform/core/trace.h"
#include "platform/io/data_folder.h"
#include "platform/io/files.h"

using MIRN::Systems::Storage::StorageError;
using MIRN::Systems::Utility::Log;
using MIRN::Systems::Utility::CallbackExtensions::Fire;

void StorageSystem::Describe(engine::TypeBuilder<StorageSystem>& t) {
  t.Field("_gameData", &StorageSystem::_gameData, "The variables saved");
  t.Field("onSaveEvents", &StorageSystem::onSaveEvents, "Events that each save the file",
          engine::ReferenceRole::Hears);
  t.Field("fileName", &StorageSystem::fileName, "Save file name in the data folder");
  t.Method("Load", &StorageSystem::Load, "Reads the save file into the variables");
  t.Method("Save", &StorageSystem::SaveOnEvent, "Writes the variables to the save file");
  t.Method("Reset", &StorageSystem::ResetVariables, "Resets every saved variable to its default");
}

void StorageSystem::OnEnabled() {
  MirnSystem::OnEnabled();
  for (auto& event : onSaveEvents)
    subscriptions_.Subscribe(event.get(),
                             engine::Callback<>::Bind<&StorageSystem::SaveOnEvent>(this));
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
      storage.loading_ = false;
      storage.loadedOnce_ = true;
    }
  };
  {
    LoadScope scope(*this);
    ReadSaveFile();
  }
  if (saveHeld_) {
    saveHeld_ = false;
    Save();
  }
  Fire(onSystemInitialized);
}

void StorageSystem::ReadSaveFile() {
  try {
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
    saveBlocked_.clear();
    Log::Warning("Saved data " + path.string() + " " + why + "; it is kept as " +
                 aside.Value().string() + " and a new " + fileName + " will be written");
    return;
  }
  saveBlocked_ = path.string() + " " + why + " and cannot be moved aside (" + aside.Message() +
                 "); it is left as it is and nothing is saved in this run";
  Log::Error("Saved data " + saveBlocked_);
}

// Saves held during a load are the ordinary case (listeners of the loaded
// variables ask for them); one before any load is told, since a storage
// system that is never loaded never saves.
void StorageSystem::HoldSave() {
  if (!loading_ && !loadedOnce_ && !saveHeld_)
    Log::Message("Saving is held until " + fileName + " has been loaded");
  saveHeld_ = true;
}

// The next save writes the variables whose members could not be used with
// their own values: a copy keeps what the file held.
void StorageSystem::KeepCopyOf(const std::string& text) {
  const auto path = SaveFilePath();
  auto copy = engine::io::CopyAside(path, "corrupt", text);
  if (copy)
    Log::Warning("Saved data " + path.string() + " has values that could not be used; a copy is " +
                 "kept as " + copy.Value().string());
  else
    Log::Warning("Saved data " + path.string() + " has values that could not be used, and no " +
                 "copy of it could be kept (" + copy.Message() + ")");
}

bool StorageSystem::Save() {
  if (loading_ || !loadedOnce_) {
    HoldSave();
    return false;
  }
  if (!saveBlocked_.empty()) {
    Log::Error("Progress not saved: " + saveBlocked_);
    return false;
  }
  const std::string text = _gameData.Save();
  std::string warning;
  try {
    warning = _storageUtility.WriteFile(fileName, text);
  } catch (const StorageError& e) {
    Log::Error(std::string("Progress not saved: ") + e.what());
    onSaveFailed.Fire(e.what());
    return false;
  }
  _gameData.AnnounceSaved();
  if (!warning.empty()) Log::Warning("Progress saved, but " + warning);
  if (engine::Trace::enabled())
    engine::Trace::Write("saved " + fileName + " (" + std::to_string(text.size()) + " bytes)");
  return true;
}

void StorageSystem::Validate(engine::ContentReport& report) const {
  _gameData.Validate(report, AuthoredAt());
  if (auto path = engine::io::DataFolder("/").Resolve(fileName); !path)
    report.Error(AuthoredAt() + "/fileName", path.Message());
  for (size_t i = 0; i < onSaveEvents.size(); ++i)
    if (!onSaveEvents[i])
      report.Error(name() + "/onSaveEvents/" + std::to_string(i), "names no event");
}
