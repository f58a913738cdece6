#include "platform/io/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>

namespace engine::io {

struct FolderLock::Held {
  std::filesystem::path folder;
  int fd = -1;
  ~Held() {
    if (fd >= 0) ::close(fd);  // closing the last descriptor drops the lock
  }
};

namespace {

std::mutex& LocksMutex() {
  static std::mutex mutex;
  return mutex;
}

// The locks this process holds, by folder.
std::map<std::filesystem::path, std::weak_ptr<FolderLock::Held>>& Locks() {
  static std::map<std::filesystem::path, std::weak_ptr<FolderLock::Held>> locks;
  return locks;
}

}  // namespace

Result<FolderLock> FolderLock::TryLock(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::path key = std::filesystem::weakly_canonical(folder, error);
  if (error) key = folder;

  std::lock_guard guard(LocksMutex());
  if (auto it = Locks().find(key); it != Locks().end())
    if (auto held = it->second.lock()) return FolderLock(std::move(held));

  int fd;
  do {
    fd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return Result<FolderLock>::Failure("cannot lock the folder " + key.string() + ": " +
                                       std::generic_category().message(errno));
  auto held = std::make_shared<Held>();
  held->folder = key;
  held->fd = fd;
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int why = errno;
    if (why == EWOULDBLOCK)
      return Result<FolderLock>::Failure("the folder " + key.string() +
                                         " is in use by another process");
    return Result<FolderLock>::Failure("cannot lock the folder " + key.string() + ": " +
                                       std::generic_category().message(why));
  }
  Locks()[key] = held;
  return FolderLock(std::move(held));
}

const std::filesystem::path& FolderLock::folder() const {
  return held_->folder;
}

}  // namespace engine::io
