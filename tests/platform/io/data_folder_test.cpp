/*
 * Checks how the root of the data folder is chosen, how file names are resolved against it and how
 * the folder is created. The environment is handed to ForApp as a value, so the root tests do not
 * depend on the variables of the machine that runs them. Names refused for their text are tried
 * against a root that the tests do not create, while the link and creation tests build real
 * entries in a temporary folder.
 */
#include "platform/io/data_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace engine::io {
namespace {

TEST(DataFolder, DefaultLocationFollowsXdgDataHomeThenHome) {
  struct Case {
    DataFolderEnvironment environment;
    std::string expected;
  };
  // An empty or relative first value counts as unset: "relative/xdg" is passed over and the root
  // comes from the home folder, with .local/share added.
  const Case cases[] = {
      {{"/xdg", "/home/ann"}, "/xdg/runner"},
      {{std::nullopt, "/home/ann"}, "/home/ann/.local/share/runner"},
      {{"", "/home/ann"}, "/home/ann/.local/share/runner"},
      {{"relative/xdg", "/home/ann"}, "/home/ann/.local/share/runner"},
  };
  for (const Case& c : cases) {
    const Result<DataFolder> folder = DataFolder::ForApp("runner", {}, c.environment);
    ASSERT_TRUE(folder) << folder.Message();
    EXPECT_EQ(folder.Value().Root(), c.expected);
  }
}

TEST(DataFolder, ExplicitFolderWinsAndAMissingHomeIsAnError) {
  // The explicit folder is taken as it stands, without the app name appended, even though both
  // environment values are set.
  EXPECT_EQ(DataFolder::ForApp("runner", "/tmp/saves", {"/xdg", "/home/ann"}).Value().Root(),
            "/tmp/saves");
  EXPECT_FALSE(DataFolder::ForApp("runner", {}, {std::nullopt, std::nullopt}));
  // The app name becomes a component of the root path, so these are refused even with a complete
  // environment.
  for (const char* badApp : {"", "..", "a/b"}) {
    EXPECT_FALSE(DataFolder::ForApp(badApp, {}, {"/xdg", "/home/ann"})) << badApp;
  }
}

TEST(DataFolder, ResolveKeepsNamesInsideTheFolder) {
  const DataFolder folder("/data/runner");
  EXPECT_EQ(folder.Resolve("data.pv").Value(), "/data/runner/data.pv");
  EXPECT_EQ(folder.Resolve("saves/./slot1.pv").Value(), "/data/runner/saves/slot1.pv");
}

TEST(DataFolder, ResolveRefusesNamesThatCouldLeaveTheFolder) {
  const DataFolder folder("/data/runner");
  // The length 3 keeps the zero byte in the last string; built from the bare literal it would end
  // after "a". "a/.." is refused although it would lead back to the root and not beyond it.
  const std::string refused[] = {"",   "../x", "/etc/passwd", "a/../../b",           "a/..",
                                 "..", ".",    "sub/",        std::string("a\0b", 3)};
  for (const std::string& name : refused) {
    const Result<std::filesystem::path> path = folder.Resolve(name);
    EXPECT_FALSE(path) << "accepted \"" << name << "\" as " << path.Value();
    EXPECT_FALSE(path.Message().empty());
  }
  EXPECT_EQ(folder.Resolve("../x").Message(), "file name \"../x\" must not contain \"..\"");
}

TEST(DataFolder, ResolveRefusesLinksThatLeadOutOfTheFolderAndFollowsThoseInside) {
  testing::TempFolder temp;
  std::filesystem::create_directories(temp / "data" / "inner");
  std::filesystem::create_directory(temp / "outside");
  std::filesystem::create_directory_symlink(temp / "outside", temp / "data" / "out");
  std::filesystem::create_symlink(temp / "outside" / "data.pv", temp / "data" / "escape.pv");
  std::filesystem::create_directory_symlink("inner", temp / "data" / "alias");
  std::filesystem::create_symlink("inner/slot.pv", temp / "data" / "slot.pv");
  const DataFolder folder(temp / "data");
  // The last name passes through the outward link to entries that do not exist, so the check must
  // also hold for a file yet to be created.
  for (const char* name : {"out/data.pv", "escape.pv", "out/new/deeper.pv"}) {
    const Result<std::filesystem::path> path = folder.Resolve(name);
    EXPECT_FALSE(path) << name;
    EXPECT_EQ(path.Message(), "file name \"" + std::string(name) +
                                  "\" leads out of the data folder through a link");
  }
  // The result keeps the link's own name and is not rewritten to the target. The target
  // inner/slot.pv does not exist, which is no error either.
  EXPECT_EQ(folder.Resolve("alias/slot.pv").Value(), temp / "data" / "alias" / "slot.pv");
  EXPECT_EQ(folder.Resolve("slot.pv").Value(), temp / "data" / "slot.pv");
  // A data folder that is itself reached through a link is fine.
  std::filesystem::create_directory_symlink(temp / "data", temp / "linked");
  EXPECT_TRUE(DataFolder(temp / "linked").Resolve("data.pv"));
}

TEST(DataFolder, CreateMakesTheFolderAndItsParents) {
  testing::TempFolder temp;
  const DataFolder folder(temp / "a" / "b");
  ASSERT_TRUE(folder.Create().ok);
  EXPECT_TRUE(std::filesystem::is_directory(temp / "a" / "b"));
  EXPECT_TRUE(folder.Create().ok);  // already there
}

TEST(DataFolder, CreateReportsAFileInTheWay) {
  testing::TempFolder temp;
  std::ofstream(temp / "file") << "x";
  // The first root is itself a file; the second has a file as its parent.
  for (const std::filesystem::path& root : {temp / "file", temp / "file" / "runner"}) {
    const Status status = DataFolder(root).Create();
    EXPECT_FALSE(status.ok) << root;
    EXPECT_EQ(status.message.rfind("cannot create data folder " + root.string() + ": ", 0), 0u)
        << status.message;
  }
}

}  // namespace
}  // namespace engine::io
