// MIRNUtility_PersistentStorage: file access in the app's private data
// folder for the storage system: whether a file exists, its whole text, and
// writing a whole text (atomically: the old or the new content survives a
// crash, never a mix), plain or through its cipher `encryption_tool` as
// Base64. It works in the folder it is given, or else in AppDataFolder's
// current folder, looked up at each call. File names are relative to the
// folder; one that could leave it is refused. Every failure throws
// StorageError naming the file and the reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/storage/mirn_utility_encryption.h"
#include "platform/io/data_folder.h"

class MIRNUtility_PersistentStorage {
 public:
  MIRNUtility_PersistentStorage() = default;
  explicit MIRNUtility_PersistentStorage(engine::io::DataFolder folder)
      : folder_(std::move(folder)) {}

  void UseFolder(engine::io::DataFolder folder) { folder_ = std::move(folder); }
  void UseAppDataFolder() { folder_.reset(); }
  // The folder the operations work in.
  engine::io::DataFolder Folder() const;

  bool FileExists(std::string_view fileName) const;
  std::string ReadFile(std::string_view fileName) const;
  // The writes return a warning, or nothing (see WriteDataFile).
  std::string WriteFile(std::string_view fileName, std::string_view content) const;
  // The file holds Encrypt(content), a Base64 text.
  std::string WriteFileEncrypted(std::string_view fileName, std::string_view content) const;
  std::string ReadFileEncrypted(std::string_view fileName) const;

  MIRNUtility_Encryption encryption_tool;

 private:
  std::optional<engine::io::DataFolder> folder_;
};
