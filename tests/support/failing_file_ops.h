// FailingFileOps: file operations that count each kind of step and fail one chosen
// step (the n-th call of a kind, counted from 0) with a chosen errno, for fault tests of
// everything that writes files through engine::io. Install it with engine::io::ScopedFileOps.
#pragma once

#include <cerrno>
#include <map>
#include <optional>
#include <string>

#include "platform/io/file_ops.h"

namespace testing_support {

enum class FileStep { Open, Write, Fsync, Close, Rename, RenameNoReplace };

inline const char* StepName(FileStep step) {
  switch (step) {
    case FileStep::Open:
      return "open";
    case FileStep::Write:
      return "write";
    case FileStep::Fsync:
      return "fsync";
    case FileStep::Close:
      return "close";
    case FileStep::Rename:
      return "rename";
    case FileStep::RenameNoReplace:
      return "rename without replacing";
  }
  return "?";
}

class FailingFileOps : public engine::io::FileOps {
 public:
  struct Fault {
    FileStep step;
    int nth;
    int error;
  };

  FailingFileOps() = default;
  explicit FailingFileOps(Fault fault) : fault_(fault) {}

  int Open(const char* path, int flags, mode_t mode) override {
    return Fails(FileStep::Open) ? -1 : FileOps::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    return Fails(FileStep::Write) ? -1 : FileOps::Write(fd, data, size);
  }
  int Fsync(int fd) override { return Fails(FileStep::Fsync) ? -1 : FileOps::Fsync(fd); }
  // A failed close still closes: that is what close does on Linux.
  int Close(int fd) override {
    const bool fail = Fails(FileStep::Close);
    const int result = FileOps::Close(fd);
    if (!fail) return result;
    errno = fault_->error;
    return -1;
  }
  int Rename(const char* from, const char* to) override {
    return Fails(FileStep::Rename) ? -1 : FileOps::Rename(from, to);
  }

  int RenameNoReplace(const char* from, const char* to) override {
    return Fails(FileStep::RenameNoReplace) ? -1 : FileOps::RenameNoReplace(from, to);
  }

  int Calls(FileStep step) const {
    auto it = calls_.find(step);
    return it == calls_.end() ? 0 : it->second;
  }
  bool Failed() const { return failed_; }

 private:
  bool Fails(FileStep step) {
    const int n = calls_[step]++;
    if (!fault_ || fault_->step != step || fault_->nth != n) return false;
    failed_ = true;
    errno = fault_->error;
    return true;
  }

  std::optional<Fault> fault_;
  std::map<FileStep, int> calls_;
  bool failed_ = false;
};

}  // namespace testing_support
