/*
 * Hands each file operation to the operating system unless a replacement is installed in one
 * process-wide pointer. ScopedFileOps saves the pointer it finds and puts it back on destruction,
 * so nested scopes have to end in reverse order of their creation.
 */
#include "platform/io/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>
#include <cstdio>

namespace engine::io {
namespace {

FileOps*& Installed() {
  static FileOps* installed = nullptr;
  return installed;
}

}  // namespace

int FileOps::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

ssize_t FileOps::Write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}

int FileOps::Fsync(int fd) {
  return ::fsync(fd);
}

int FileOps::Close(int fd) {
  return ::close(fd);
}

int FileOps::Rename(const char* from, const char* to) {
  return std::rename(from, to);
}

int FileOps::RenameNoReplace(const char* from, const char* to) {
#ifdef __EMSCRIPTEN__
  // A page's file system has neither renameat2 nor hard links, and one
  // thread: nothing can make `to` between the look and the rename.
  struct stat existing;
  if (::lstat(to, &existing) == 0) {
    errno = EEXIST;
    return -1;
  }
  if (errno != ENOENT) return -1;
  return std::rename(from, to);
#else
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS means the flag or the call is not supported here. The link below still
  // refuses a taken name with EEXIST.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from, to) != 0) return -1;
  if (::unlink(from) != 0) {
    // Saved because removing the new link may overwrite errno, which must tell the caller why the
    // old name stayed.
    const int error = errno;
    ::unlink(to);
    errno = error;
    return -1;
  }
  return 0;
#endif
}

FileOps& FileOps::Current() {
  static FileOps system;
  return Installed() ? *Installed() : system;
}

ScopedFileOps::ScopedFileOps(FileOps& ops) : previous_(Installed()) {
  Installed() = &ops;
}

ScopedFileOps::~ScopedFileOps() {
  Installed() = previous_;
}

}  // namespace engine::io
