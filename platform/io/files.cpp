#include "platform/io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace engine::io {
namespace {

std::string Reason(int error) {
  return std::generic_category().message(error);
}

std::string Cannot(std::string_view verb, const std::filesystem::path& path, int error) {
  std::string message = "cannot ";
  message += verb;
  message += ' ';
  message += path.string();
  message += ": ";
  message += Reason(error);
  return message;
}

// Closes its descriptor on destruction unless Close() was called and checked.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Returns 0 or the errno of close, which on some file systems is where a write error shows.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

int OpenRetryingInterrupts(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Returns 0 or the errno of the failing write.
int WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Makes the rename durable. File systems that cannot sync a folder say EINVAL; that is no error.
int SyncFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(OpenRetryingInterrupts(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsOpen()) return errno;
  if (::fsync(fd.Get()) != 0 && errno != EINVAL) return errno;
  return fd.Close();
}

std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned long> counter{0};
  std::string name = ".";
  name += target.filename().string();
  name += ".tmp-";
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(counter.fetch_add(1));
  return target.parent_path() / name;
}

}  // namespace

Result<std::string> ReadWholeFile(const std::filesystem::path& path) {
  FileDescriptor fd(OpenRetryingInterrupts(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) return Result<std::string>::Failure(Cannot("read", path, errno));

  std::string content;
  struct stat info {};
  if (::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
    content.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Result<std::string>::Failure(Cannot("read", path, errno));
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

Status WriteWholeFileAtomic(const std::filesystem::path& path, std::string_view content) {
  if (!path.has_filename()) return Status::Failure(Cannot("write", path, EISDIR));

  std::filesystem::path temporary;
  int opened = -1;
  // A leftover of a killed process with a recycled pid may hold the name: take the next one.
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = TemporaryPathBeside(path);
    opened =
        OpenRetryingInterrupts(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (opened >= 0 || errno != EEXIST) break;
  }
  if (opened < 0) return Status::Failure(Cannot("write", path, errno));
  FileDescriptor fd(opened);

  auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    return Status::Failure(Cannot("write", path, error));
  };
  if (const int error = WriteAll(fd.Get(), content)) return fail(error);
  if (::fsync(fd.Get()) != 0) return fail(errno);
  if (const int error = fd.Close()) return fail(error);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);

  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (const int error = SyncFolder(folder)) {
    return Status::Failure("wrote " + path.string() +
                           " but cannot sync its folder: " + Reason(error));
  }
  return Status::Ok();
}

bool FileExists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

Status DeleteFile(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Status::Failure(Cannot("delete", path, errno));
  }
  return Status::Ok();
}

}  // namespace engine::io
