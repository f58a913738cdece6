/*
 * Runs the platform's file calls on names inside a data folder and turns their failed results into
 * StorageError. Each operation resolves its name first, so a refused one throws before a file is
 * read, written or deleted; the writes then create the parent folder. No state is kept between
 * calls.
 */
#include "framework/storage/data_files.h"

#include <system_error>

#include "framework/storage/storage_error.h"
#include "platform/io/binary_object.h"
#include "platform/io/files.h"

namespace MIRN::Systems::Storage {
namespace {

void CreateParentFolder(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path parent = path.parent_path();
  std::filesystem::create_directories(parent, error);
  // is_directory reports through the same error, so the last test keeps its reason;
  // not_a_directory is set only when the parent is something else, such as a plain file "saves"
  // for "saves/a.txt".
  if (!error && !std::filesystem::is_directory(parent, error) && !error)
    error = std::make_error_code(std::errc::not_a_directory);
  if (error)
    throw StorageError("cannot write " + path.string() + ": cannot create the folder " +
                       parent.string() + ": " + error.message());
}

}  // namespace

std::filesystem::path ResolveDataFile(const engine::io::DataFolder& folder,
                                      std::string_view fileName, std::string_view operation) {
  auto path = folder.Resolve(fileName);
  if (!path) throw StorageError(std::string(operation) + " refused: " + path.Message());
  return std::move(path).Value();
}

// A refused name throws here; it does not answer false.
bool DataFileExists(const engine::io::DataFolder& folder, std::string_view fileName) {
  return engine::io::FileExists(ResolveDataFile(folder, fileName, "FileExists"));
}

std::string ReadDataFile(const engine::io::DataFolder& folder, std::string_view fileName,
                         size_t maxBytes) {
  auto content = engine::io::ReadWholeFile(ResolveDataFile(folder, fileName, "ReadFile"), maxBytes);
  if (!content) throw StorageError(content.Message());
  return std::move(content).Value();
}

std::string WriteDataFile(const engine::io::DataFolder& folder, std::string_view fileName,
                          std::string_view content) {
  // Resolving comes before creating folders, so a refused name leaves no folder behind.
  const std::filesystem::path path = ResolveDataFile(folder, fileName, "WriteFile");
  CreateParentFolder(path);
  engine::io::Status status = engine::io::WriteWholeFileAtomic(path, content);
  // The message has two uses: the reason thrown on failure, and the warning, often empty, returned
  // on success.
  if (!status) throw StorageError(status.message);
  return std::move(status.message);
}

void DeleteDataFile(const engine::io::DataFolder& folder, std::string_view fileName) {
  if (auto status = engine::io::DeleteFile(ResolveDataFile(folder, fileName, "Delete")); !status)
    throw StorageError(status.message);
}

std::string WriteDataFileBinaryText(const engine::io::DataFolder& folder, std::string_view fileName,
                                    std::string_view text) {
  const std::filesystem::path path = ResolveDataFile(folder, fileName, "WriteFileEncrypted");
  CreateParentFolder(path);
  engine::io::Status status = engine::io::WriteBinaryText(path, text);
  if (!status) throw StorageError(status.message);
  return std::move(status.message);
}

std::optional<std::string> ReadDataFileBinaryObject(const engine::io::DataFolder& folder,
                                                    std::string_view fileName) {
  auto object =
      engine::io::ReadBinaryObject(ResolveDataFile(folder, fileName, "ReadFileEncrypted"));
  // Tests the Result, not the optional inside it: an object of another type passes and is returned
  // as an empty optional.
  if (!object) throw StorageError(object.Message());
  return std::move(object).Value();
}

}  // namespace MIRN::Systems::Storage
