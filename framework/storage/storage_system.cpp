#include "framework/storage/storage_system.h"

#include "framework/core/log.h"
#include "framework/storage/storage_error.h"
#include "platform/core/trace.h"
#include "platform/io/data_folder.h"

using MIRN::Systems::Storage::StorageError;
using MIRN::Systems::Utility::Log;
using MIRN::Systems::Utility::CallbackExtensions::Fire;

void StorageSystem::Describe(engine::TypeBuilder<StorageSystem>& t) {
  t.Field("_gameData", &StorageSystem::_gameData);
  t.Field("onSaveEvents", &StorageSystem::onSaveEvents, engine::ReferenceRole::Hears);
  t.Field("fileName", &StorageSystem::fileName);
  t.Method("Load", &StorageSystem::Load);
  t.Method("Save", &StorageSystem::SaveOnEvent);
  t.Method("Reset", &StorageSystem::ResetVariables);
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
  Fire(onSystemInitialized);
}

void StorageSystem::Load() {
  try {
    if (_storageUtility.FileExists(fileName))
      _gameData.Load(_storageUtility.ReadFile(fileName));
    else
      Log::Message("File does not exist");
  } catch (const StorageError& e) {
    Log::Error(std::string("Saved data not loaded: ") + e.what());
  }
  Fire(onSystemInitialized);
}

bool StorageSystem::Save() {
  const std::string text = _gameData.Save();
  try {
    _storageUtility.WriteFile(fileName, text);
  } catch (const StorageError& e) {
    Log::Error(std::string("Progress not saved: ") + e.what());
    return false;
  }
  if (engine::Trace::enabled())
    engine::Trace::Write("saved " + fileName + " (" + std::to_string(text.size()) + " bytes)");
  return true;
}

void StorageSystem::Validate(engine::ContentReport& report) const {
  _gameData.Validate(report, name());
  if (auto path = engine::io::DataFolder("/").Resolve(fileName); !path)
    report.Error(name() + "/fileName", path.Message());
  for (size_t i = 0; i < onSaveEvents.size(); ++i)
    if (!onSaveEvents[i])
      report.Error(name() + "/onSaveEvents/" + std::to_string(i), "names no event");
}
