// The walk of a content folder: links, special files and folders named
// like content files are errors (or skipped names) naming the entry, and
// nothing throws out of the walk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/assets/content_loader.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads a folder from disk and loads what was found, to check how the walk treats links, special
// files and odd names. ReadFolder runs outside the try block, so an exception from the walk
// reaches the caller, while problems with single entries are expected as ContentErrors from Load
// and come back as one text with a line for each. The skipped names go to the caller's list.
std::string ErrorsOfFolder(const fs::path& folder, std::vector<std::string>& ignored) {
  auto files = ContentLoader::ReadFolder(folder, &ignored);
  try {
    AssetDatabase db;
    ContentLoader loader(db);
    loader.Load(files);
  } catch (const ContentErrors& e) {
    std::string all;
    for (auto& error : e.errors()) all += std::string(error.what()) + "\n";
    return all;
  }
  return {};
}

TEST(ContentFolderWalk, EveryEntryThatIsNotAReadableFileIsNamed) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing and get the folder as
    // their argument.
    void (*make)(const fs::path& folder);
    std::string expected;  // an error, or a name skipped when it starts with "skipped: "
  } cases[] = {
      {"a link to itself",
       [](const fs::path& d) { fs::create_symlink("loop.json", d / "loop.json"); },
       "loop.json:1:1: /: a link that cannot be followed: Too many levels of symbolic links"},
      {"a link that leads nowhere",
       [](const fs::path& d) { fs::create_symlink("missing.json", d / "gone.json"); },
       "gone.json:1:1: /: a link that cannot be followed: No such file or directory"},
      {"a FIFO", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "pipe.json").c_str(), 0600), 0); },
       "pipe.json:1:1: /: is a named pipe (FIFO), not a regular file; not read"},
      {"a link to /dev/zero",
       [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "zero.json"); },
       "zero.json:1:1: /: is a character device, not a regular file; not read"},
      {"a folder named .json", [](const fs::path& d) { fs::create_directory(d / "levels.json"); },
       "levels.json:1:1: /: a folder named like a content file"},
      {"a link back to the folder",
       [](const fs::path& d) { fs::create_directory_symlink(d, d / "again"); },
       "again:1:1: /: a link back to a folder that is already read (a loop); not followed"},
      {"a link loop without the extension",
       [](const fs::path& d) { fs::create_symlink("notes", d / "notes"); }, "skipped: notes"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    io::testing::TempFolder folder;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // folder is read. This valid file stands beside the odd entry in each case.
    std::ofstream(folder / "good.json") << R"({"assets": []})";
    c.make(folder.Path());
    std::vector<std::string> ignored;
    std::string errors;
    ASSERT_NO_THROW(errors = ErrorsOfFolder(folder.Path(), ignored));
    // Searching backwards from position 0 tests for a prefix. The prefix has 9 characters, so
    // substr(9) leaves the bare name, such as "notes".
    if (c.expected.rfind("skipped: ", 0) == 0) {
      EXPECT_EQ(errors, "");
      EXPECT_EQ(ignored, std::vector<std::string>{c.expected.substr(9)});
    } else {
      // Looks for the expected text anywhere in the joined errors, so further errors would not
      // fail a case.
      EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    }
  }
}

TEST(ContentFolderWalk, LinksToFilesAndFoldersAreFollowed) {
  io::testing::TempFolder folder, shared;
  std::ofstream(shared / "events.json")
      << R"({"assets": [{"type": "AssetObjectThatIsUnknown", "name": "E"}]})";
  fs::create_directory_symlink(shared.Path(), folder / "shared");
  fs::create_symlink(shared / "events.json", folder / "linked.json");
  auto files = ContentLoader::ReadFolder(folder.Path());
  // One file reached by two links gives two entries. Each is named by its path within the folder
  // that was read, not by the link's target, and they are expected in the order of those names.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "linked.json");
  EXPECT_EQ(files[1].name, "shared/events.json");
  EXPECT_EQ(files[1].text, files[0].text);
}

}  // namespace
}  // namespace engine
