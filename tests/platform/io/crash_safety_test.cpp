// A writer killed at an arbitrary moment must leave the target holding exactly one of the
// contents it was alternating between.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/io/files.h"
#include "tests/support/temp_folder.h"

namespace engine::io {
namespace {

TEST(AtomicWriteCrashSafety, KilledWriterLeavesEitherTheOldOrTheNewContent) {
  testing::TempFolder folder;
  const std::filesystem::path target = folder / "data.pv";
  const std::string longContent(256 * 1024, 'L');
  const std::string shortContent = "short";
  ASSERT_TRUE(WriteWholeFileAtomic(target, shortContent).ok);

  for (unsigned round = 0; round < 6; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      for (unsigned long i = 0;; ++i) {
        if (!WriteWholeFileAtomic(target, i % 2 == 0 ? longContent : shortContent).ok) _exit(1);
        if (i == 2) {
          const char started = 's';
          if (::write(ready[1], &started, 1) != 1) _exit(1);
        }
      }
    }
    ::close(ready[1]);
    char started = 0;
    const bool childStarted = ::read(ready[0], &started, 1) == 1;
    ::close(ready[0]);
    // Let the child go on for a varying amount of work so that the kill lands at different
    // steps of a write.
    volatile unsigned long spin = 0;
    for (unsigned long i = 0; i < 50000UL * (1 + round * 7 % 11); ++i) spin = spin + i;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(childStarted);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed";

    const Result<std::string> content = ReadWholeFile(target);
    ASSERT_TRUE(content) << content.Message();
    EXPECT_TRUE(content.Value() == longContent || content.Value() == shortContent)
        << "round " << round << ": " << content.Value().size() << " bytes";
  }
  // Temporary files left by the killed writers do not get in the way of the next write.
  EXPECT_TRUE(WriteWholeFileAtomic(target, shortContent).ok);
}

}  // namespace
}  // namespace engine::io
