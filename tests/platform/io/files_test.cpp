/*
 * Checks whole-file reading, atomic replacement, deletion, clean-up of temporary files and moving
 * a file aside, mostly on real files in a fresh temporary folder. The atomic write puts the
 * content in a temporary file beside the target and renames it over the target, so the failure
 * tests look at three things: the status message, the bytes of the target and the names left in
 * the folder. Failures come from real conditions such as permissions and a size limit, or from a
 * replaced set of file operations that fails at a chosen step.
 */
#include "platform/io/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "platform/io/file_ops.h"
#include "tests/support/failing_file_ops.h"
#include "tests/support/temp_folder.h"

namespace engine::io {
namespace {

using testing::TempFolder;

// Writes directly, without the code under test, so that a starting state does not depend on it.
// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void PutFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

TEST(Files, WriteThenReadGivesTheSameBytes) {
  TempFolder folder;
  // The explicit length 5 keeps the zero byte and what follows it. The empty string checks that an
  // empty file reads back as a success and not as an error.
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
  // Comparing the complete set of names shows that the temporary file is gone, which reading the
  // target alone would not reveal.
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
    std::string step, reason;
  };
  // The first two fail before a temporary file exists. The third gets as far as the rename, so its
  // message has no fixed step text and its temporary file must be cleaned up.
  const Case cases[] = {
      {folder / "missing" / "data.pv", "cannot create its temporary file ",
       "No such file or directory"},
      {folder / "plain" / "data.pv", "cannot create its temporary file ", "Not a directory"},
      {folder / "taken", "", "Is a directory"},  // fails at the rename, after the temporary
  };
  for (const Case& c : cases) {
    const Status status = WriteWholeFileAtomic(c.target, "content");
    EXPECT_FALSE(status.ok);
    EXPECT_TRUE(status.message.starts_with("cannot write " + c.target.string() + ": " + c.step))
        << status.message;
    EXPECT_TRUE(status.message.ends_with(": " + c.reason)) << status.message;
  }
  // Nothing was added by the three failed writes, including the one that had already made its
  // temporary file.
  EXPECT_EQ(folder.EntryNames(), (std::set<std::string>{"plain", "taken"}));
  EXPECT_EQ(ReadWholeFile(folder / "plain").Value(), "x");
}

TEST(Files, WriteIntoReadOnlyFolderFailsAndKeepsTheOldFile) {
  // With root's rights the write below would succeed, so the expected error could not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempFolder folder;
  std::filesystem::create_directory(folder / "locked");
  PutFile(folder / "locked" / "data.pv", "old");
  ::chmod((folder / "locked").c_str(), 0555);
  const Status status = WriteWholeFileAtomic(folder / "locked" / "data.pv", "new");
  EXPECT_TRUE(status.message.starts_with("cannot write " +
                                         (folder / "locked" / "data.pv").string() +
                                         ": cannot create its temporary file "))
      << status.message;
  EXPECT_TRUE(status.message.ends_with(": Permission denied")) << status.message;
  EXPECT_EQ(ReadWholeFile(folder / "locked" / "data.pv").Value(), "old");
}

// A write that fails part-way (here: the file size limit, standing in for a full disk) must
// keep the old content and remove the partial temporary file. Run in a child so that the
// limit does not touch the test process.
TEST(Files, WriteFailingPartWayKeepsTheOldFileAndRemovesTheTemporary) {
  TempFolder folder;
  PutFile(folder / "data.pv", "old");
  int pipeFds[2];
  // The child's status object is lost when it exits, so its message travels to the parent through
  // this pipe.
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    // By default, exceeding the file size limit kills the process with this signal. Ignored, it
    // lets the write call fail with EFBIG, which is the error the test needs to reach the code.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Lowering just the soft limit is enough: 4096 of the 100000 bytes can be written before the
    // failure, so a partial temporary file exists by then.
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
  // The loop ends when read returns 0, which happens once no write end is open. That is why the
  // parent closes its own copy first; otherwise it would wait here for ever.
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
  // A folder is refused even when empty, where a general remove call would have deleted it.
  const Status status = DeleteFile(folder / "sub");
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.message, "cannot delete " + (folder / "sub").string() + ": Is a directory");
}

// Each step of the atomic write failing in turn: before the rename the old file stays byte
// for byte and the temporary goes; a failed folder sync after the rename is a warning, as the
// new content is in place.
TEST(Files, EachFailingStepOfAnAtomicWriteKeepsTheOldFileOrWarns) {
  using testing_support::FailingFileOps;
  using testing_support::FileStep;
  // The nine visible characters, a zero byte and 0xff make 11 bytes, so a comparison that stopped
  // at the zero byte would not pass unnoticed.
  const std::string old = std::string("{\"old\":1}\0\xff", 11);
  const std::string fresh(200000, 'n');
  // nth counts calls of the same step from 0. Open 0 is the temporary file and Open 1 the folder,
  // opened after the rename for its sync; this is why the cases with nth 1 expect the new content.
  struct Case {
    FileStep step;
    int nth;
    bool written;  // whether the new content is in place
  } cases[] = {
      {FileStep::Open, 0, false},  {FileStep::Write, 0, false},  {FileStep::Fsync, 0, false},
      {FileStep::Close, 0, false}, {FileStep::Rename, 0, false}, {FileStep::Open, 1, true},
      {FileStep::Fsync, 1, true},  {FileStep::Close, 1, true},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    PutFile(folder / "data.pv", old);
    FailingFileOps ops({c.step, c.nth, EIO});
    Status status;
    {
      // The inner block confines the failing operations to this one write, so the reads and the
      // later write go through the normal ones. The status is declared outside to outlive it.
      ScopedFileOps installed(ops);
      status = WriteWholeFileAtomic(folder / "data.pv", fresh);
    }
    const std::string where = std::string(StepName(c.step)) + " " + std::to_string(c.nth);
    // Without this, a step that was not reached would let the case go on without having tested a
    // failure.
    ASSERT_TRUE(ops.Failed()) << where;
    EXPECT_EQ(status.ok, c.written) << where;
    EXPECT_TRUE(status.message.ends_with(": Input/output error")) << where << status.message;
    if (c.step == FileStep::Open && c.nth == 0) {  // where a read-only folder fails
      EXPECT_NE(status.message.find("cannot create its temporary file"), std::string::npos);
    }
    EXPECT_EQ(ReadWholeFile(folder / "data.pv").Value(), c.written ? fresh : old) << where;
    EXPECT_EQ(folder.EntryNames(), std::set<std::string>{"data.pv"}) << where;
    if (c.written) {
      EXPECT_TRUE(status.message.starts_with("wrote " + (folder / "data.pv").string() +
                                             " but cannot sync its folder"))
          << status.message;
    }
    EXPECT_TRUE(WriteWholeFileAtomic(folder / "data.pv", "next").ok) << where;
    EXPECT_EQ(ReadWholeFile(folder / "data.pv").Value(), "next");
  }
}

TEST(Files, LeftoversOfAnEarlierProcessWithTheSamePidDoNotBlockWriting) {
  TempFolder folder;
  // The names this process's next writes would take, and many more.
  const std::string prefix = ".data.pv.tmp-" + std::to_string(::getpid()) + "-";
  // Numbers 0 to 299 are occupied, so the write has to get past names that already exist instead
  // of giving up at the first one.
  for (int n = 0; n < 300; ++n) PutFile(folder / (prefix + std::to_string(n)), "stale");
  const Status status = WriteWholeFileAtomic(folder / "data.pv", "new");
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(ReadWholeFile(folder / "data.pv").Value(), "new");
}

TEST(Files, RemoveStaleTemporaryFilesKeepsThoseOfRunningProcessesAndOtherFiles) {
  TempFolder folder;
  // A child that has exited and been waited for supplies a pid that no longer belongs to a
  // process. Before the wait it would still exist as a zombie and could count as running.
  const pid_t finished = ::fork();
  if (finished == 0) ::_exit(0);
  ::waitpid(finished, nullptr, 0);
  const std::string dead = ".data.pv.tmp-" + std::to_string(finished) + "-3";
  const std::string mine = ".data.pv.tmp-" + std::to_string(::getpid()) + "-0";
  const std::string running = ".data.pv.tmp-1-7";  // pid 1 always runs
  // These differ from a removable name in one respect: another target, a live pid, no number for
  // the pid, no number after the last dash, or no leading dot.
  const std::set<std::string> kept = {"data.pv",        ".other.pv.tmp-1-0", running,
                                      ".data.pv.tmp-x", ".data.pv.tmp-12-",  "data.pv.tmp-5-5"};
  for (const std::string& name : kept) PutFile(folder / name, "x");
  PutFile(folder / dead, "x");
  PutFile(folder / mine, "x");

  auto removed = RemoveStaleTemporaryFiles(folder / "data.pv");
  ASSERT_TRUE(removed) << removed.Message();
  std::set<std::string> names;
  for (const auto& path : removed.Value()) names.insert(path.filename().string());
  // The file with this process's own pid goes too, although the process is running. Clean-up
  // therefore must not run while this process is in the middle of a write to the same target.
  EXPECT_EQ(names, (std::set<std::string>{dead, mine}));
  EXPECT_EQ(folder.EntryNames(), kept);
  EXPECT_TRUE(RemoveStaleTemporaryFiles(folder / "missing" / "data.pv").Value().empty());
}

TEST(Files, MoveAsideTakesTheFirstFreeNumberAndNeverReplacesAFile) {
  TempFolder folder;
  PutFile(folder / "data.pv.corrupt-1", "first");
  PutFile(folder / "data.pv.corrupt-3", "third");
  // With 1 and 3 taken, the first move fills the gap at 2 and the second has to skip 3 and use 4.
  // The content equals the expected name, so a mix-up would show.
  for (const char* expected : {"data.pv.corrupt-2", "data.pv.corrupt-4"}) {
    PutFile(folder / "data.pv", expected);
    auto aside = MoveAside(folder / "data.pv", "corrupt");
    ASSERT_TRUE(aside) << aside.Message();
    EXPECT_EQ(aside.Value(), folder / expected);
    EXPECT_EQ(ReadWholeFile(folder / expected).Value(), expected);
  }
  EXPECT_EQ(ReadWholeFile(folder / "data.pv.corrupt-1").Value(), "first");
  EXPECT_EQ(ReadWholeFile(folder / "data.pv.corrupt-3").Value(), "third");
  EXPECT_FALSE(FileExists(folder / "data.pv"));
  const auto missing = MoveAside(folder / "data.pv", "corrupt");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.Message().ends_with(": No such file or directory")) << missing.Message();
}

}  // namespace
}  // namespace engine::io
