#include "platform/io/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace engine::io {
namespace {

std::optional<std::string> NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> HomeFromPasswordDatabase() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

bool IsPlainFolderName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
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
  std::filesystem::path absolute = std::filesystem::absolute(root_, error);
  if (!error) root_ = std::move(absolute);
}

Result<DataFolder> DataFolder::ForApp(std::string_view appName,
                                      const std::filesystem::path& explicitRoot,
                                      const DataFolderEnvironment& environment) {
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
  if (name.has_root_path()) {
    return PathResult::Failure("file name " + shown + " must be relative to the data folder");
  }
  for (const std::filesystem::path& part : name) {
    if (part == "..") {
      return PathResult::Failure("file name " + shown + " must not contain \"..\"");
    }
  }
  const std::filesystem::path normal = name.lexically_normal();
  if (!normal.has_filename() || normal == ".") {
    return PathResult::Failure("file name " + shown + " does not name a file");
  }
  return root_ / normal;
}

Status DataFolder::Create() const {
  std::error_code error;
  std::filesystem::create_directories(root_, error);
  if (!error) {
    const bool isFolder = std::filesystem::is_directory(root_, error);
    if (!error && !isFolder) error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    return Status::Failure("cannot create data folder " + root_.string() + ": " + error.message());
  }
  return Status::Ok();
}

}  // namespace engine::io
