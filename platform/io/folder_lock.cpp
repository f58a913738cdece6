/*
 * Keeps one flock per folder and shares it within the process. TryLock looks for a live Held in a
 * table of weak pointers and otherwise opens and locks the folder, so the table never keeps a lock
 * alive: the last FolderLock to go closes the descriptor.
 */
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
  pid_t owner = 0;  // a forked child inherits the table, not the lock
  ~Held() {
    if (fd >= 0) ::close(fd);  // closing the last descriptor drops the lock
  }
};

namespace {

constexpr const char* kHeldElsewhere = " is in use by another process";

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
  // Resolves links and dots, so that different spellings of one folder find the same table entry.
  std::filesystem::path key = std::filesystem::weakly_canonical(folder, error);
  if (error) key = folder;

  // Held until the new lock is in the table. Two threads could otherwise both open the folder, and
  // flock would refuse the second as if it were another process.
  std::lock_guard guard(LocksMutex());
  if (auto it = Locks().find(key); it != Locks().end())
    if (auto held = it->second.lock(); held && held->owner == ::getpid())
      return FolderLock(std::move(held));

  int fd;
  do {
    fd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return Result<FolderLock>::Failure("cannot lock the folder " + key.string() + ": " +
                                       std::generic_category().message(errno));
  auto held = std::make_shared<Held>();
  held->folder = key;
  // Handed over before flock is tried, so each failure return below closes the descriptor through
  // Held.
  held->fd = fd;
  held->owner = ::getpid();
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int why = errno;
    if (why == EWOULDBLOCK)
      return Result<FolderLock>::Failure("the folder " + key.string() + kHeldElsewhere);
    return Result<FolderLock>::Failure("cannot lock the folder " + key.string() + ": " +
                                       std::generic_category().message(why));
  }
  // Also replaces an expired entry left by an earlier lock of this folder.
  Locks()[key] = held;
  return FolderLock(std::move(held));
}

bool FolderLock::HeldElsewhere(const std::string& message) {
  // Recognizes the failure by its ending, so TryLock must keep this text last in its message.
  return message.ends_with(kHeldElsewhere);
}

const std::filesystem::path& FolderLock::folder() const {
  return held_->folder;
}

}  // namespace engine::io
