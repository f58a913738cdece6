// FileOps: the system calls through which engine::io opens and changes files (open, write,
// fsync, close, rename, and a rename that never replaces a file). The default passes each to the
// operating system; a test installs its own for a scope (ScopedFileOps) to fail one step and watch
// what the callers make of it. Each returns what the system call returns and sets errno on failure.
// Process-wide: install only while no other thread works with files.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace engine::io {

class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  // Fails with EEXIST when `to` exists. Where the file system has no such rename, a second
  // link and the removal of the first do the same.
  virtual int RenameNoReplace(const char* from, const char* to);

  // The operations in force: the installed ones, else the system's.
  static FileOps& Current();
};

// Installs `ops` until the end of the scope; scopes nest.
class ScopedFileOps {
 public:
  explicit ScopedFileOps(FileOps& ops);
  ~ScopedFileOps();
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  FileOps* previous_;
};

}  // namespace engine::io
