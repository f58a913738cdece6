#include "platform/io/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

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
