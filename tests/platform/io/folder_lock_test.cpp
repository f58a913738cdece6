// The data folder lock: shared within a process, refused to another one
// while held, free again once every holder is gone.
#include "platform/io/folder_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/temp_folder.h"

namespace engine::io {
namespace {

// Whether a child process can lock `folder` right now.
bool AnotherProcessCanLock(const std::filesystem::path& folder) {
  // The child is a separate process, so its attempt shows what a stranger to this one would get.
  // The answer comes back as the exit status: 0 for locked, 1 for refused.
  const pid_t child = ::fork();
  // _exit skips destructors and exit handlers, so the child cannot delete the parent's temporary
  // folder.
  if (child == 0) _exit(FolderLock::TryLock(folder) ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FolderLock, IsSharedInAProcessRefusedToAnotherAndFreedWithItsLastHolder) {
  testing::TempFolder root;
  const auto folder = root / "data";  // made by the lock
  std::optional<FolderLock> first, second;
  {
    // The inner scope destroys the Result before the checks below, which leaves the optional as
    // the holder to be counted.
    auto lock = FolderLock::TryLock(folder);
    ASSERT_TRUE(lock) << lock.Message();
    first = std::move(lock).Value();
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  {
    auto lock = FolderLock::TryLock(folder);
    ASSERT_TRUE(lock) << "shared within the process: " << lock.Message();
    second = std::move(lock).Value();
  }
  EXPECT_FALSE(AnotherProcessCanLock(folder));
  first.reset();
  EXPECT_FALSE(AnotherProcessCanLock(folder)) << "still held by the second";
  second.reset();
  EXPECT_TRUE(AnotherProcessCanLock(folder));
}

TEST(FolderLock, SaysTheFolderIsInUseWhenAnotherProcessHoldsIt) {
  testing::TempFolder root;
  // `ready` carries the child's report to the parent, and `done` carries the parent's permission
  // to finish back to the child.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    auto lock = FolderLock::TryLock(root.Path());
    const char c = lock ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) _exit(1);
    char end;
    // Blocking here keeps `lock` alive while the parent tries the same folder.
    if (::read(done[0], &end, 1) < 0) _exit(1);
    _exit(0);
  }
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, 'y');
  auto refused = FolderLock::TryLock(root.Path());
  EXPECT_FALSE(refused);
  EXPECT_TRUE(FolderLock::HeldElsewhere(refused.Message())) << refused.Message();
  EXPECT_NE(refused.Message().find(root.Path().filename().string()), std::string::npos);
  const char end = 'e';
  // The holder leaves through _exit without running the lock's destructor, so the last check also
  // shows that the end of a process frees its lock. Waiting for the child first is what makes that
  // check free of a race.
  ASSERT_EQ(::write(done[1], &end, 1), 1);
  ::waitpid(holder, nullptr, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  EXPECT_TRUE(FolderLock::TryLock(root.Path()));
}

}  // namespace
}  // namespace engine::io
