#include "platform/io/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace engine::io {
namespace {

using testing::TempFolder;

void PutFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

TEST(Files, WriteThenReadGivesTheSameBytes) {
  TempFolder folder;
  for (const std::string& content : {std::string(), std::string("a\0b\xff\n", 5)}) {
    ASSERT_TRUE(WriteWholeFileAtomic(folder / "data.pv", content).ok);
    const Result<std::string> read = ReadWholeFile(folder / "data.pv");
    ASSERT_TRUE(read) << read.Message();
    EXPECT_EQ(read.Value(), content);
  }
}

TEST(Files, AtomicWriteReplacesLongerFileAndLeavesNoTemporaryFile) {
  TempFolder folder;
  PutFile(folder / "data.pv", std::string(10000, 'L'));
  const Status status = WriteWholeFileAtomic(folder / "data.pv", "short");
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(ReadWholeFile(folder / "data.pv").Value(), "short");
  EXPECT_EQ(folder.EntryNames(), std::set<std::string>{"data.pv"});
}

TEST(Files, ReadingAMissingFileNamesTheFileAndTheReason) {
  TempFolder folder;
  const Result<std::string> read = ReadWholeFile(folder / "none.pv");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.Message(),
            "cannot read " + (folder / "none.pv").string() + ": No such file or directory");
}

TEST(Files, WriteFailuresNameTheTargetAndTheReason) {
  TempFolder folder;
  PutFile(folder / "plain", "x");
  std::filesystem::create_directory(folder / "taken");
  struct Case {
    std::filesystem::path target;
    std::string reason;
  };
  const Case cases[] = {
      {folder / "missing" / "data.pv", "No such file or directory"},
      {folder / "plain" / "data.pv", "Not a directory"},
      {folder / "taken", "Is a directory"},  // fails at the rename, after the temporary is written
  };
  for (const Case& c : cases) {
    const Status status = WriteWholeFileAtomic(c.target, "content");
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, "cannot write " + c.target.string() + ": " + c.reason);
  }
  EXPECT_EQ(folder.EntryNames(), (std::set<std::string>{"plain", "taken"}));
  EXPECT_EQ(ReadWholeFile(folder / "plain").Value(), "x");
}

TEST(Files, WriteIntoReadOnlyFolderFailsAndKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempFolder folder;
  std::filesystem::create_directory(folder / "locked");
  PutFile(folder / "locked" / "data.pv", "old");
  ::chmod((folder / "locked").c_str(), 0555);
  const Status status = WriteWholeFileAtomic(folder / "locked" / "data.pv", "new");
  EXPECT_EQ(status.message,
            "cannot write " + (folder / "locked" / "data.pv").string() + ": Permission denied");
  EXPECT_EQ(ReadWholeFile(folder / "locked" / "data.pv").Value(), "old");
}

// A write that fails part-way (here: the file size limit, standing in for a full disk) must
// keep the old content and remove the partial temporary file. Run in a child so that the
// limit does not touch the test process.
TEST(Files, WriteFailingPartWayKeepsTheOldFileAndRemovesTheTemporary) {
  TempFolder folder;
  PutFile(folder / "data.pv", "old");
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Status status = WriteWholeFileAtomic(folder / "data.pv", std::string(100000, 'n'));
    const std::string report = status.ok ? "ok" : status.message;
    [[maybe_unused]] auto written = ::write(pipeFds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, got);
  ::close(pipeFds[0]);
  int childStatus = 0;
  ::waitpid(child, &childStatus, 0);

  EXPECT_EQ(report, "cannot write " + (folder / "data.pv").string() + ": File too large");
  EXPECT_EQ(ReadWholeFile(folder / "data.pv").Value(), "old");
  EXPECT_EQ(folder.EntryNames(), std::set<std::string>{"data.pv"});
}

TEST(Files, ExistsOnlyForFiles) {
  TempFolder folder;
  PutFile(folder / "data.pv", "");
  EXPECT_TRUE(FileExists(folder / "data.pv"));
  EXPECT_FALSE(FileExists(folder / "none.pv"));
  EXPECT_FALSE(FileExists(folder.Path()));
}

TEST(Files, DeleteRemovesTheFileAndAcceptsAMissingOne) {
  TempFolder folder;
  PutFile(folder / "data.pv", "x");
  EXPECT_TRUE(DeleteFile(folder / "data.pv").ok);
  EXPECT_FALSE(FileExists(folder / "data.pv"));
  EXPECT_TRUE(DeleteFile(folder / "data.pv").ok);

  std::filesystem::create_directory(folder / "sub");
  const Status status = DeleteFile(folder / "sub");
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.message, "cannot delete " + (folder / "sub").string() + ": Is a directory");
}

}  // namespace
}  // namespace engine::io
