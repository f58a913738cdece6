// Whole-file access with error results. WriteWholeFileAtomic is crash-safe: it writes a
// temporary file beside the target, syncs it, renames it over the target and syncs the folder,
// so a process killed at any moment leaves the old or the new content, never a mix. A killed
// writer may leave its temporary file (".<name>.tmp-<pid>-<n>") behind; readers ignore it and
// RemoveStaleTemporaryFiles clears it. Contents are bytes held in std::string. Messages name
// the file and the reason. Changes go through FileOps (file_ops.h), so tests can fail a step.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/status.h"

namespace engine::io {

// The most ReadWholeFile reads unless told otherwise.
inline constexpr std::size_t kDefaultReadCap = 64u << 20;

// The file's whole content. Fails for a missing or unreadable file or a folder, and for one
// larger than `maxBytes` (without reading more than that of it: a device or a pipe that never
// ends is refused too).
Result<std::string> ReadWholeFile(const std::filesystem::path& path,
                                  std::size_t maxBytes = kDefaultReadCap);

// "4 MiB", "512 KiB", "100 bytes": a cap as people read it.
std::string ByteSizeText(std::size_t bytes);

// Creates the file or replaces its whole content. The folder must exist. On failure the target
// keeps its old content and no temporary file is left. When only the final folder sync fails,
// the new content is in place: the status is ok and carries a warning saying so.
Status WriteWholeFileAtomic(const std::filesystem::path& path, std::string_view content);

// Removes the temporary files that writes of `target` left behind and that no running process
// owns (a file named after this process counts as left behind: call this while no write of
// `target` is under way). Returns the files removed; fails only when the folder cannot be read.
Result<std::vector<std::filesystem::path>> RemoveStaleTemporaryFiles(
    const std::filesystem::path& target);

// Renames `file` to "<file>.<tag>-<n>" with the smallest n >= 1 whose name is free; never
// replaces an existing file. Returns the new path.
Result<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string_view tag);

// Writes `content` to "<file>.<tag>-<n>" with the smallest n >= 1 whose name is free, through
// a temporary file as WriteWholeFileAtomic does; never replaces an existing file. Returns the
// new path.
Result<std::filesystem::path> CopyAside(const std::filesystem::path& file, std::string_view tag,
                                        std::string_view content);

// Whether a regular file (or a link to one) is at `path`.
bool FileExists(const std::filesystem::path& path);

// Removes the file; a missing file is no error. Refuses folders.
Status DeleteFile(const std::filesystem::path& path);

}  // namespace engine::io
