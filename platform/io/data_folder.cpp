/*
 * Chooses an app's data folder and maps relative file names to paths inside it. FromProcess
 * gathers the environment into a plain struct, and ForApp picks the root from an explicit path,
 * XDG_DATA_HOME or HOME, in that order. Resolve checks a name first as text and then against the
 * links on disk. None of these creates anything; Create makes the folder, so a new one needs that
 * call before the first write.
 */
#include "platform/io/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <system_error>
#include <vector>

namespace engine::io {
namespace {

std::optional<std::string> NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so the caller goes on to its next source.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> HomeFromPasswordDatabase() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // A user without an entry gives a return value of 0 with found left null, so both are tested. An
  // entry too large for the buffer is an error and yields nothing. The strings point into buffer,
  // hence the copy on return.
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

bool IsPlainFolderName(std::string_view name) {
  // The explicit length 2 keeps the NUL in the searched set; without it the view would end after
  // the slash.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Where `name` (relative, without "..") below `root` really is: each link on the way is
// followed, also one whose target does not exist yet, since a write would create it there.
// Nothing when the links loop.
std::optional<std::filesystem::path> RealLocation(const std::filesystem::path& root,
                                                  const std::filesystem::path& name) {
  std::error_code error;
  std::filesystem::path current = std::filesystem::weakly_canonical(root, error);
  if (error) current = root;
  // A stack with the next part at the back, hence the reversal. A link's target goes on top and is
  // walked before the rest: for a/b below /d, with a linking to ../c, the walk goes from /d to /,
  // /c and /c/b.
  std::vector<std::filesystem::path> pending(name.begin(), name.end());
  std::reverse(pending.begin(), pending.end());
  int links = 0;
  while (!pending.empty()) {
    const std::filesystem::path part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Such a part can come only from a link's target, as Resolve refuses it in names. The links
      // in current are already followed, so its parent is the real one.
      current = current.parent_path();
      continue;
    }
    const std::filesystem::path next = current / part;
    // Looks at the link itself, not its target. A part that does not exist is no link either and
    // is simply appended.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(next, error))) {
      current = next;
      continue;
    }
    // The limit counts links over the whole name and ends a cycle such as a to b to a.
    if (++links > 40) return std::nullopt;
    const std::filesystem::path target = std::filesystem::read_symlink(next, error);
    if (error) return std::nullopt;
    if (target.is_absolute()) current = target.root_path();
    const std::filesystem::path relative = target.relative_path();
    const std::vector<std::filesystem::path> parts(relative.begin(), relative.end());
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  }
  return current;
}

// Whether `name` below `root`, with every link on its way followed, is still below `root`.
bool StaysBelow(const std::filesystem::path& root, const std::filesystem::path& name) {
  const std::optional<std::filesystem::path> real = RealLocation(root, name);
  if (!real) return false;
  std::error_code error;
  const std::filesystem::path realRoot = std::filesystem::weakly_canonical(root, error);
  auto part = real->begin();
  // Compares whole parts rather than characters, so /data/app2 does not count as below /data/app.
  // The root is made canonical as in RealLocation, or a link within the root's own path would make
  // the two differ.
  for (const std::filesystem::path& rootPart : error ? root : realRoot) {
    if (rootPart.empty()) continue;  // the empty last part of a root ending in a separator
    if (part == real->end() || *part != rootPart) return false;
    ++part;
  }
  // At least one part must remain, since the root itself is not below the root.
  return part != real->end();
}

bool IsUsable(const std::optional<std::string>& folder) {
  return folder && !folder->empty() && std::filesystem::path(*folder).is_absolute();
}

}  // namespace

DataFolderEnvironment DataFolderEnvironment::FromProcess() {
  DataFolderEnvironment environment;
  environment.xdgDataHome = NonEmptyVariable("XDG_DATA_HOME");
  environment.home = NonEmptyVariable("HOME");
  if (!environment.home) environment.home = HomeFromPasswordDatabase();
  return environment;
}

DataFolder::DataFolder(std::filesystem::path root) : root_(std::move(root)) {
  std::error_code error;
  // Ties a relative root to the working directory at construction, so a later change of directory
  // does not move the folder. On an error the root stays as given.
  std::filesystem::path absolute = std::filesystem::absolute(root_, error);
  if (!error) root_ = std::move(absolute);
}

Result<DataFolder> DataFolder::ForApp(std::string_view appName,
                                      const std::filesystem::path& explicitRoot,
                                      const DataFolderEnvironment& environment) {
  // An explicit root is used as it is: the app name is neither appended nor checked.
  if (!explicitRoot.empty()) return DataFolder(explicitRoot);
  if (!IsPlainFolderName(appName)) {
    return Result<DataFolder>::Failure("app folder name \"" + std::string(appName) +
                                       "\" must be one plain folder name");
  }
  // Relative values of these variables are invalid by the XDG rules and are ignored.
  if (IsUsable(environment.xdgDataHome)) {
    return DataFolder(std::filesystem::path(*environment.xdgDataHome) / appName);
  }
  if (IsUsable(environment.home)) {
    return DataFolder(std::filesystem::path(*environment.home) / ".local" / "share" / appName);
  }
  return Result<DataFolder>::Failure(
      "cannot find the data folder: neither XDG_DATA_HOME nor HOME names an absolute folder");
}

Result<std::filesystem::path> DataFolder::Resolve(std::string_view fileName) const {
  using PathResult = Result<std::filesystem::path>;
  const std::string shown = "\"" + std::string(fileName) + "\"";
  if (fileName.empty()) return PathResult::Failure("file name is empty");
  if (fileName.find('\0') != std::string_view::npos) {
    return PathResult::Failure("file name contains a NUL byte");
  }
  const std::filesystem::path name(fileName);
  // Joining a path that has a root directory to root_ would replace root_ instead of extending it.
  if (name.has_root_path()) {
    return PathResult::Failure("file name " + shown + " must be relative to the data folder");
  }
  // Must run before the normalization below, which would fold a/../b into b and hide the "..".
  for (const std::filesystem::path& part : name) {
    if (part == "..") {
      return PathResult::Failure("file name " + shown + " must not contain \"..\"");
    }
  }
  const std::filesystem::path normal = name.lexically_normal();
  // "save/" keeps its trailing separator and so has no file name, while "./" normalizes to ".".
  if (!normal.has_filename() || normal == ".") {
    return PathResult::Failure("file name " + shown + " does not name a file");
  }
  if (!StaysBelow(root_, normal)) {
    return PathResult::Failure("file name " + shown +
                               " leads out of the data folder through a link");
  }
  // The path is returned with its links unfollowed; the followed form serves only the check above.
  return root_ / normal;
}

Status DataFolder::Create() const {
  std::error_code error;
  std::filesystem::create_directories(root_, error);
  if (!error) {
    // An existing path of another kind, such as a file, is reported here as not_a_directory.
    const bool isFolder = std::filesystem::is_directory(root_, error);
    if (!error && !isFolder) error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    return Status::Failure("cannot create data folder " + root_.string() + ": " + error.message());
  }
  return Status::Ok();
}

}  // namespace engine::io
