/*
 * Reads and writes whole files in one folder, plain or through the member cipher. Each operation
 * gets its folder from Folder and leaves the file access to the shared data file functions; the
 * encrypted pair adds a cipher step before the write or after the read.
 */
#include "framework/storage/persistent_storage.h"

#include "framework/storage/app_data_folder.h"
#include "framework/storage/data_files.h"
#include "framework/storage/storage_error.h"

using namespace MIRN::Systems::Storage;

engine::io::DataFolder MIRNUtility_PersistentStorage::Folder() const {
  // A folder set by the constructor or UseFolder wins until UseAppDataFolder clears it.
  if (folder_) return *folder_;
  auto current = AppDataFolder::Current();
  if (!current) throw StorageError(current.Message());
  return std::move(current).Value();
}

bool MIRNUtility_PersistentStorage::FileExists(std::string_view fileName) const {
  return DataFileExists(Folder(), fileName);
}

std::string MIRNUtility_PersistentStorage::ReadFile(std::string_view fileName) const {
  return ReadDataFile(Folder(), fileName);
}

std::string MIRNUtility_PersistentStorage::WriteFile(std::string_view fileName,
                                                     std::string_view content) const {
  return WriteDataFile(Folder(), fileName, content);
}

std::string MIRNUtility_PersistentStorage::WriteFileEncrypted(std::string_view fileName,
                                                              std::string_view content) const {
  // One folder object serves both the name check and the write, so they agree even if the current
  // folder changes in between.
  const engine::io::DataFolder folder = Folder();
  // Refuse a bad name before spending work on the cipher.
  ResolveDataFile(folder, fileName, "WriteFileEncrypted");
  return WriteDataFile(folder, fileName, encryption_tool.Encrypt(content));
}

std::string MIRNUtility_PersistentStorage::ReadFileEncrypted(std::string_view fileName) const {
  const engine::io::DataFolder folder = Folder();
  // The result is dropped; the call is there to refuse a bad name under this operation's own name.
  ResolveDataFile(folder, fileName, "ReadFileEncrypted");
  return encryption_tool.Decrypt(ReadDataFile(folder, fileName));
}
