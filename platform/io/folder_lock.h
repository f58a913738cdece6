// FolderLock: an advisory lock (flock) on a folder, taken on the folder
// itself (no lock file), so that two processes never use one data folder at
// once.
// The lock is held while any FolderLock of this process for the folder
// lives: a second lock of the same folder within one process shares it (a
// content reload makes a new storage system before the old one is gone),
// while another process is refused. The kernel drops the lock when the
// process ends, however it ends.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/io/status.h"

namespace engine::io {

class FolderLock {
 public:
  // Locks `folder` (created when missing) without waiting. Fails with a
  // message saying the folder "is in use by another process" when another
  // process holds it, or why it could not be locked.
  static Result<FolderLock> TryLock(const std::filesystem::path& folder);
  // Whether a failure of TryLock says that another process holds the folder.
  static bool HeldElsewhere(const std::string& message);

  const std::filesystem::path& folder() const;

  struct Held;

 private:
  explicit FolderLock(std::shared_ptr<Held> held) : held_(std::move(held)) {}
  std::shared_ptr<Held> held_;
};

}  // namespace engine::io
