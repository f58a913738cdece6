// The file operations shared by MIRNUtility_PersistentStorage and
// LocalStorageSystem, on file names relative to a private data folder. Each
// refuses a name that could leave the folder (absolute, a ".." part, empty)
// and throws StorageError naming the operation, the file and the reason.
// Writes create the folder (and a subfolder of the name) when missing and
// are atomic: a temporary file beside the target, synced, then renamed over
// it, so a crash leaves the old or the new content, never a mix.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io/data_folder.h"

namespace MIRN::Systems::Storage {

std::filesystem::path ResolveDataFile(const engine::io::DataFolder& folder,
                                      std::string_view fileName, std::string_view operation);

bool DataFileExists(const engine::io::DataFolder& folder, std::string_view fileName);
// The most read of a file in the data folder: a save file is a few kilobytes.
inline constexpr size_t kMaxDataFileBytes = 8u << 20;

// Fails for a missing file and for one larger than `maxBytes`.
std::string ReadDataFile(const engine::io::DataFolder& folder, std::string_view fileName,
                         size_t maxBytes = kMaxDataFileBytes);
// Returns a warning, or nothing: the content is in place but its folder
// could not be synced, so the change may not survive a power loss.
std::string WriteDataFile(const engine::io::DataFolder& folder, std::string_view fileName,
                          std::string_view content);
// A missing file is no error.
void DeleteDataFile(const engine::io::DataFolder& folder, std::string_view fileName);

// The text in the binary object form of platform/io/binary_object.h.
// Returns a warning as WriteDataFile does.
std::string WriteDataFileBinaryText(const engine::io::DataFolder& folder, std::string_view fileName,
                                    std::string_view text);
// The stored text, or nothing when the file holds an object of another
// type; fails for a missing file or damaged data.
std::optional<std::string> ReadDataFileBinaryObject(const engine::io::DataFolder& folder,
                                                    std::string_view fileName);

}  // namespace MIRN::Systems::Storage
