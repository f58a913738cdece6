// Whole-file access with error results. WriteWholeFileAtomic is crash-safe: it writes a
// temporary file beside the target, syncs it, renames it over the target and syncs the folder,
// so a process killed at any moment leaves the old or the new content, never a mix. A killed
// writer may leave its temporary file (".<name>.tmp-<pid>-<n>") behind; readers ignore it.
// Contents are bytes held in std::string. Messages name the file and the reason.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/io/status.h"

namespace engine::io {

// The file's whole content. Fails for a missing or unreadable file or a folder.
Result<std::string> ReadWholeFile(const std::filesystem::path& path);

// Creates the file or replaces its whole content. The folder must exist. On failure the target
// keeps its old content and no temporary file is left, with one exception: when only the final
// folder sync fails, the new content is already in place and the failure says so.
Status WriteWholeFileAtomic(const std::filesystem::path& path, std::string_view content);

// Whether a regular file (or a link to one) is at `path`.
bool FileExists(const std::filesystem::path& path);

// Removes the file; a missing file is no error. Refuses folders.
Status DeleteFile(const std::filesystem::path& path);

}  // namespace engine::io
