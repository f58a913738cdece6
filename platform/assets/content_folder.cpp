// ContentLoader::ReadFolder: the walk of a content folder. Nothing here
// throws but the folder itself being unreadable: every entry that is not
// a readable file is a content error or a skipped name, each naming it.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/assets/content_loader.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// What an entry is when it is neither a regular file nor a folder.
std::string SpecialKind(fs::file_type type) {
  switch (type) {
    case fs::file_type::fifo:
      return "a named pipe (FIFO)";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::character:
      return "a character device";
    case fs::file_type::block:
      return "a block device";
    default:
      return "not a regular file";
  }
}

class FolderWalk {
 public:
  FolderWalk(const fs::path& root, std::vector<std::string>* ignored)
      : root_(root), ignored_(ignored) {}

  void Walk(const fs::path& folder) {
    std::error_code ec;
    fs::path canonical = fs::canonical(folder, ec);
    if (!ec && !visited_.insert(canonical).second) {
      Refuse(folder, "a link back to a folder that is already read (a loop); not followed");
      return;
    }
    fs::directory_iterator it(folder, ec), end;
    if (ec && folder == root_)
      throw ContentError(folder.string(), "", "cannot list the folder: " + ec.message());
    if (ec) {
      Refuse(folder, "cannot list the folder: " + ec.message());
      return;
    }
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      Visit(it->path());
    }
    if (ec) Refuse(folder, "cannot list the folder: " + ec.message());
  }

  // Sorted by path, as an author reads them.
  std::vector<ContentFile> Finish() {
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.path < b.path; });
    std::vector<ContentFile> files;
    for (auto& entry : entries_) {
      ContentFile file;
      file.name = Relative(entry.path);
      if (entry.problem.empty())
        Read(entry.path, file);
      else
        file.readError = entry.problem;
      files.push_back(std::move(file));
    }
    return files;
  }

 private:
  struct Entry {
    fs::path path;
    std::string problem;  // empty: a file to read
  };

  void Visit(const fs::path& path) {
    std::error_code ec;
    const bool json = path.extension() == ".json";
    const fs::file_status link = fs::symlink_status(path, ec);
    const fs::file_status target = ec ? fs::file_status{} : fs::status(path, ec);
    if (ec) {
      // A dangling link, a loop of links or one that may not be followed.
      const std::string what =
          fs::is_symlink(link) ? "a link that cannot be followed: " : "cannot be read: ";
      if (json)
        Refuse(path, what + ec.message());
      else
        Ignore(path);
      return;
    }
    if (fs::is_directory(target)) {
      if (json)
        Refuse(path, "a folder named like a content file; content files are regular files");
      else
        Walk(path);
      return;
    }
    if (!fs::is_regular_file(target)) {
      if (json)
        Refuse(path, "is " + SpecialKind(target.type()) + ", not a regular file; not read");
      else
        Ignore(path);
      return;
    }
    if (json)
      entries_.push_back({path, {}});
    else
      Ignore(path);
  }

  void Refuse(const fs::path& path, std::string problem) {
    entries_.push_back({path, std::move(problem)});
  }
  void Ignore(const fs::path& path) {
    if (ignored_) ignored_->push_back(Relative(path));
  }
  std::string Relative(const fs::path& path) const {
    fs::path relative = path.lexically_relative(root_);
    return (relative.empty() ? path : relative).generic_string();
  }

  static void Read(const fs::path& path, ContentFile& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      file.readError = "cannot read the file";
      return;
    }
    if (!ec && size > ContentLoader::kMaxFileBytes) {
      // Only the start is read: the loader refuses the file by its size.
      file.oversizeBytes = size;
      file.text.resize(ContentLoader::kMaxFileBytes + 1);
      in.read(file.text.data(), static_cast<std::streamsize>(file.text.size()));
      file.text.resize(static_cast<size_t>(in.gcount()));
      return;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!in.good() && !in.eof()) {
      file.readError = "cannot read the file";
      return;
    }
    file.text = buffer.str();
  }

  fs::path root_;
  std::vector<std::string>* ignored_;
  std::set<fs::path> visited_;
  std::vector<Entry> entries_;
};

}  // namespace

std::vector<ContentFile> ContentLoader::ReadFolder(const std::filesystem::path& folder,
                                                   std::vector<std::string>* ignored) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw ContentError(folder.string(), "", "not a content folder (no such directory)");
  FolderWalk walk(folder, ignored);
  walk.Walk(folder);
  return walk.Finish();
}

}  // namespace engine
