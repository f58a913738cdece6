/*
 * Reads files whole and changes them by way of a temporary neighbour. WriteWholeFileAtomic and
 * CopyAside both start from WriteTemporaryBeside, which hands over a synced and closed file; they
 * differ in the rename that follows, which replaces the target in one and refuses a taken name in
 * the other. The temporary's name carries the writer's process id, and the stale-file removal
 * parses it back, so the code that builds the name and the code that reads it have to change
 * together. Inner helpers pass errno values up, to be turned into messages.
 */
#include "platform/io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "platform/io/file_ops.h"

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
    if (fd_ >= 0) FileOps::Current().Close(fd_);
  }
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Returns 0 or the errno of close, which on some file systems is where a write error shows.
  int Close() {
    const int result = FileOps::Current().Close(fd_);
    // Cleared even when close fails, so that the destructor does not close the same number again
    // after another open may have been given it.
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// A signal can interrupt an open before it finishes; only that failure is tried again, and errno
// still holds the reason for any other.
int OpenRetryingInterrupts(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = FileOps::Current().Open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Returns 0 or the errno of the failing write.
int WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = FileOps::Current().Write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take fewer bytes than offered: if 4 of 10 are written, the next round offers the
    // remaining 6. Empty content makes no write call at all.
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Makes the rename durable. File systems that cannot sync a folder say EINVAL; that is no error.
int SyncFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(OpenRetryingInterrupts(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsOpen()) return errno;
  if (FileOps::Current().Fsync(fd.Get()) != 0 && errno != EINVAL) return errno;
  return fd.Close();
}

std::string TemporaryPrefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".tmp-";
}

// For the target "saves/slot1.pv" in process 4321 the first name is "saves/.slot1.pv.tmp-4321-0".
// Staying in the target's folder keeps the later rename within one file system, and the atomic
// counter gives concurrent writers in this process different names.
std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned long> counter{0};
  std::string name = TemporaryPrefix(target);
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(counter.fetch_add(1));
  return target.parent_path() / name;
}

// The process id in a temporary file's name ("<prefix><pid>-<n>"), or 0 when the name is
// not of that form.
pid_t OwnerOfTemporary(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return 0;
  name.remove_prefix(prefix.size());
  const size_t dash = name.find('-');
  // With the prefix ".a.tmp-", the name ".a.tmp-12-3" leaves "12-3" here, with the dash at 2. A
  // missing process id ("-3") or a missing number ("12-") is refused.
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return 0;
  for (char c : name.substr(dash + 1))
    if (c < '0' || c > '9') return 0;
  pid_t pid = 0;
  // The number must reach exactly to the dash, so "12x-3" is refused, as is a value too large for
  // pid_t. Zero and negative values must not get through, because kill() gives them the meaning of
  // process groups.
  auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  if (error != std::errc() || end != name.data() + dash || pid <= 0) return 0;
  return pid;
}

bool IsRunningOtherProcess(pid_t pid) {
  if (pid == ::getpid()) return false;
  // Signal 0 delivers nothing and only tests whether the process exists. EPERM also means that it
  // exists, but belongs to another user.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

std::string ByteSizeText(std::size_t bytes) {
  // A larger unit is used only when it divides the size exactly: 2048 gives "2 KiB", while 1536
  // stays "1536 bytes". The lower bound keeps 0 from reading as "0 MiB".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
  // Non-blocking open: a FIFO with no writer would otherwise hold the caller for ever.
  FileDescriptor fd(OpenRetryingInterrupts(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsOpen()) return Result<std::string>::Failure(Cannot("read", path, errno));
  auto tooLarge = [&] {
    return Result<std::string>::Failure("cannot read " + path.string() + ": it is larger than " +
                                        ByteSizeText(maxBytes) + ", the most read of such a file");
  };

  std::string content;
  struct stat info {};
  if (::fstat(fd.Get(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return Result<std::string>::Failure(Cannot("read", path, EISDIR));
    // Refused before the first read, so a pipe or a device can neither block the caller nor feed
    // it without end.
    if (!S_ISREG(info.st_mode))
      return Result<std::string>::Failure("cannot read " + path.string() +
                                          ": it is not a regular file");
    // Checked before the reserve below, so that a huge file is turned away without allocating
    // memory for it.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return tooLarge();
    content.reserve(static_cast<std::size_t>(info.st_size));
  }
  // Blocking reads from here on.
  if (const int flags = ::fcntl(fd.Get(), F_GETFL); flags >= 0)
    ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Result<std::string>::Failure(Cannot("read", path, errno));
    }
    if (got == 0) break;
    // The file may grow while it is read.
    if (content.size() + static_cast<std::size_t>(got) > maxBytes) return tooLarge();
    // Reached only while the total stays within the cap: a file of exactly maxBytes is accepted,
    // one byte more is not.
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

namespace {

// Writes and syncs `content` into a new temporary file beside `path`; none is left on failure.
Result<std::filesystem::path> WriteTemporaryBeside(const std::filesystem::path& path,
                                                   std::string_view content) {
  using Written = Result<std::filesystem::path>;
  std::filesystem::path temporary;
  int opened = -1;
  // Leftovers of killed processes whose pid this one now has may hold names: take the next
  // free one. The counter never repeats, so this ends once the leftovers are passed.
  constexpr int kMaxAttempts = 100000;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    temporary = TemporaryPathBeside(path);
    opened =
        OpenRetryingInterrupts(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a taken name is worth another attempt; any other error, such as a missing folder, would
    // meet the next name too.
    if (opened >= 0 || errno != EEXIST) break;
  }
  if (opened < 0) {
    return Written::Failure("cannot write " + path.string() +
                            ": cannot create its temporary file " + temporary.string() + ": " +
                            Reason(errno));
  }
  FileDescriptor fd(opened);
  // The error comes in as an argument, read before unlink can change errno. The descriptor may
  // still be open at this point; its destructor closes it after the name is gone.
  auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    return Written::Failure(Cannot("write", path, error));
  };
  if (const int error = WriteAll(fd.Get(), content)) return fail(error);
  // The content must be on disk before the caller renames the file. Otherwise a power loss could
  // leave the final name pointing at incomplete data.
  if (FileOps::Current().Fsync(fd.Get()) != 0) return fail(errno);
  if (const int error = fd.Close()) return fail(error);
  return temporary;
}

// The folder a path names a file in: "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : ".";
}

// "<file>.<tag>-<n>": the n-th name a file is kept aside under.
std::filesystem::path AsidePath(const std::filesystem::path& file, std::string_view tag,
                                unsigned n) {
  std::filesystem::path aside = file;
  aside += "." + std::string(tag) + "-" + std::to_string(n);
  return aside;
}

}  // namespace

Status WriteWholeFileAtomic(const std::filesystem::path& path, std::string_view content) {
  // A path such as "saves/" names no file, and is refused before a temporary is created.
  if (!path.has_filename()) return Status::Failure(Cannot("write", path, EISDIR));
  auto temporary = WriteTemporaryBeside(path, content);
  if (!temporary) return Status::Failure(temporary.Message());
  // The rename swaps the name in one step, so a reader opening the path finds either the old file
  // or the new one.
  if (FileOps::Current().Rename(temporary.Value().c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.Value().c_str());
    return Status::Failure(Cannot("write", path, error));
  }

  const std::filesystem::path folder = FolderOf(path);
  // The target has already been replaced here, so a failure can no longer be reported as an
  // unchanged file; it becomes a warning on a successful status.
  if (const int error = SyncFolder(folder)) {
    return Status::Warning("wrote " + path.string() +
                           " but cannot sync its folder, so the change may not survive a power "
                           "loss: " +
                           Reason(error));
  }
  return Status::Ok();
}

Result<std::vector<std::filesystem::path>> RemoveStaleTemporaryFiles(
    const std::filesystem::path& target) {
  using Removed = Result<std::vector<std::filesystem::path>>;
  const std::filesystem::path folder = FolderOf(target);
  const std::string prefix = TemporaryPrefix(target);
  std::vector<std::filesystem::path> removed;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) {
    // A folder that does not exist holds no leftovers, so the result is an empty list, not a
    // failure.
    if (error == std::errc::no_such_file_or_directory) return removed;
    return Removed::Failure("cannot read the folder " + folder.string() + ": " + error.message());
  }
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    const pid_t owner = OwnerOfTemporary(name, prefix);
    // Skips names of another form and files whose writer may still be using them. A process id
    // reused by an unrelated program also keeps its file, until a later call finds that id free.
    if (owner == 0 || IsRunningOtherProcess(owner)) continue;
    std::error_code ignored;
    // is_regular_file follows links, so a link to a regular file would pass without the second
    // test.
    if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored)) continue;
    // A file that cannot be removed is left out of the list and does not stop the others.
    if (::unlink(entry.path().c_str()) == 0) removed.push_back(entry.path());
  }
  return removed;
}

Result<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string_view tag) {
  // The rename itself reports a taken name, and the loop moves on to the next number. With
  // "a.pv.bad-1" present, moving "a.pv" aside under the tag "bad" gives "a.pv.bad-2".
  for (unsigned n = 1;; ++n) {
    const std::filesystem::path aside = AsidePath(file, tag, n);
    const int error =
        FileOps::Current().RenameNoReplace(file.c_str(), aside.c_str()) == 0 ? 0 : errno;
    if (error == 0) return aside;
    if (error != EEXIST) {
      return Result<std::filesystem::path>::Failure("cannot move " + file.string() + " aside to " +
                                                    aside.string() + ": " + Reason(error));
    }
  }
}

Result<std::filesystem::path> CopyAside(const std::filesystem::path& file, std::string_view tag,
                                        std::string_view content) {
  using Copied = Result<std::filesystem::path>;
  if (!file.has_filename()) return Copied::Failure(Cannot("write", file, EISDIR));
  // The content is written once; the loop below only tries new names for the finished temporary,
  // so a taken name costs one rename and no rewriting.
  auto temporary = WriteTemporaryBeside(file, content);
  if (!temporary) return Copied::Failure(temporary.Message());
  for (unsigned n = 1;; ++n) {
    const std::filesystem::path aside = AsidePath(file, tag, n);
    if (FileOps::Current().RenameNoReplace(temporary.Value().c_str(), aside.c_str()) == 0) {
      SyncFolder(FolderOf(file));  // a copy: losing it to a power cut loses nothing the file holds
      return aside;
    }
    if (errno != EEXIST) {
      const int error = errno;
      ::unlink(temporary.Value().c_str());
      return Copied::Failure("cannot keep a copy of " + file.string() + " as " + aside.string() +
                             ": " + Reason(error));
    }
  }
}

bool FileExists(const std::filesystem::path& path) {
  // Passing an error code selects the overload that does not throw; a path that cannot be examined
  // counts as not existing.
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
