// Saved progress across whole runs: the first run's file, values written from
// the command line surviving a restart, tolerant reading, and crash safety.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "tests/e2e/run_runner.h"

// Each test hands the runner a temporary data folder, lets it play a few headless frames and
// judges it from outside, by its exit code, its printed lines and the bytes it leaves in the
// folder. That folder is all that carries state from one run to the next, so a test that starts
// the runner twice passes the same path again and depends on the order of its runs. The tests go
// through RunRunner except the killing one, which spawns the process itself because it must act
// while the game is still running, and passes environ on to it.
extern char** environ;

namespace {

using testing_support::RunRunner;
using testing_support::TempDir;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Progress, FirstRunSaysThereIsNoFileAndWritesOneLineOfJson) {
  TempDir data;
  auto r = RunRunner({"--headless", "--frames", "10", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The newline in front pins the colon to the start of a line, so a message with a name before
  // the colon would not match.
  EXPECT_TRUE(Contains(r.out, "\n: File does not exist\n")) << r.out;
  std::string file = data.Read("data.pv");
  EXPECT_EQ(file.find('\n'), std::string::npos);
  auto json = nlohmann::json::parse(file);
  // The value is a string that itself holds JSON, so this compares text: key order and spacing
  // inside it count.
  EXPECT_EQ(json["Coins"], R"({"defaultValue":0,"val":0})");
}

TEST(Progress, ValuesWrittenFromTheCommandLineAreBackAfterARestart) {
  TempDir data;
  auto first = RunRunner({"--headless", "--frames", "10", "--data-dir", data.path(), "--set",
                          "Coins=120", "--set", "SpeedUpgrade=2"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(data.Read("data.pv"),
            R"({"Coins":"{\"defaultValue\":0,\"val\":120}","LevelIndex":"{\"defaultValue\":0,)"
            R"(\"val\":0}","SpeedUpgrade":"2","DamageUpgrade":"0","FireRateUpgrade":"0",)"
            R"("SoundOn":"{\"defaultValue\":true,\"val\":true}","MusicOn":"{\"defaultValue\":)"
            R"(true,\"val\":true}","ReducedMotion":"{\"defaultValue\":false,\"val\":false}",)"
            R"("LargerText":"{\"defaultValue\":false,\"val\":false}","ColourBlind":)"
            R"("{\"defaultValue\":false,\"val\":false}","Language":"{\"defaultValue\":\"\",)"
            R"(\"val\":\"\"}","HighQuality":"{\"defaultValue\":true,\"val\":true}"})");
  auto second = RunRunner({"--headless", "--frames", "3", "--data-dir", data.path()});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_FALSE(Contains(second.out, "File does not exist"));
  // Loading notifies the save handler, which saves what was loaded.
  EXPECT_TRUE(Contains(second.out, R"(Added data [Coins - {"defaultValue":0,"val":120}])"))
      << second.out;
}

TEST(Progress, AFileWithAnEmptyObjectOrGarbageChangesNothing) {
  // In turn: valid JSON without entries, valid JSON that is not an object, text that is not JSON,
  // and a file of no bytes. Each gets its own folder, so nothing one run leaves behind reaches the
  // next.
  for (std::string text : {"{}", "[1,2]", "not json at all", ""}) {
    TempDir data;
    data.Write("data.pv", text);
    auto r = RunRunner({"--headless", "--frames", "2", "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "No data found. Data system continues\n")) << text << r.out;
  }
}

TEST(Progress, ASaveThatCannotBeWrittenIsAnErrorAndTheGameGoesOn) {
  TempDir data;
  data.Write("not-a-folder", "x");
  auto r = RunRunner({"--headless", "--frames", "3", "--data-dir", data.File("not-a-folder")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Contains(r.out, "not-a-folder")) << r.out;
  // Also said where a player sees errors.
  EXPECT_TRUE(Contains(r.err, "runner: progress not saved (data.pv): ")) << r.err;
  EXPECT_TRUE(Contains(r.err, "not-a-folder")) << r.err;
}

TEST(Progress, ASetValueThatDoesNotParseIsRefusedBeforeStartLikeAnUnknownName) {
  TempDir data;
  for (const char* set : {"Coins=abc", "Nope=3", "SpeedUpgrade=1.5"}) {
    auto r = RunRunner({"--headless", "--frames", "3", "--data-dir", data.path(), "--set", set});
    EXPECT_EQ(r.exitCode, 2) << set << r.err;
    EXPECT_TRUE(Contains(r.err, "runner: --set: ")) << r.err;
  }
  // The three runs share one folder, so a save written by any of them would show here.
  EXPECT_FALSE(std::filesystem::exists(data.File("data.pv")));
}

// Brought to the nearest value in range, never wrapped, and the file kept as it was.
TEST(Progress, AnIntegerBeyondTheFieldIsClampedNotWrapped) {
  TempDir data;
  const std::string file = R"({"Coins":"{\"defaultValue\":0,\"val\":18446744073709551615}"})";
  data.Write("data.pv", file);
  auto r = RunRunner({"--headless", "--frames", "3", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "integer 18446744073709551615 is out of the range")) << r.out;
  EXPECT_FALSE(Contains(data.Read("data.pv"), R"(\"val\":-1)")) << data.Read("data.pv");
  EXPECT_EQ(data.Read("data.pv.corrupt-1"), file);
}

TEST(Progress, AFileThatCannotBeUsedIsMovedAsideAndKeptByteForByte) {
  TempDir data;
  // The text breaks off inside the inner string, as a half-written save would.
  const std::string garbage = R"({"Coins":"{\"defaultValue\":0,\"val\":4)";
  data.Write("data.pv", garbage);
  // Number 1 is taken, so the runner has to move on to 2 instead of overwriting the older copy.
  data.Write("data.pv.corrupt-1", "an earlier one");
  auto r = RunRunner({"--headless", "--frames", "3", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, data.File("data.pv") + " holds no usable data; it is kept as " +
                                  data.File("data.pv.corrupt-2")))
      << r.out;
  EXPECT_EQ(data.Read("data.pv.corrupt-2"), garbage);
  EXPECT_EQ(data.Read("data.pv.corrupt-1"), "an earlier one");
  auto written =
      RunRunner({"--headless", "--frames", "3", "--data-dir", data.path(), "--set", "Coins=9"});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_TRUE(nlohmann::json::accept(data.Read("data.pv")));
  EXPECT_FALSE(Contains(written.out, "corrupt")) << written.out;
}

// The link itself is moved aside, never its target, and a fresh file saved.
TEST(Progress, ALinkOutOfTheDataFolderIsNotFollowedButMovedAside) {
  TempDir data, outside;
  outside.Write("data.pv", "outside");
  std::filesystem::create_symlink(outside.File("data.pv"), data.File("data.pv"));
  auto r = RunRunner({"--headless", "--frames", "3", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "is a link, not a file; it is kept as")) << r.out;
  EXPECT_EQ(outside.Read("data.pv"), "outside");
  EXPECT_TRUE(std::filesystem::is_symlink(data.File("data.pv.corrupt-1")));
  EXPECT_TRUE(
      std::filesystem::is_regular_file(std::filesystem::symlink_status(data.File("data.pv"))))
      << "saved afresh on quitting";
}

// Starts the runner with its standard output on a pipe and kills it right
// after it printed its `killAfter`-th save line: the kill lands at different
// moments of the saves from run to run. The file must always parse, the file
// moved aside by the first run keeps its bytes, and a clean start removes the
// temporary files the kills left.
TEST(Progress, KillingTheGameWhileItSavesNeverLeavesABrokenFileOrLeftovers) {
  TempDir data;
  const std::string garbage = "not a save file";
  data.Write("data.pv", garbage);
  // A leftover of an earlier killed run: its process is gone.
  const pid_t gone = fork();
  // _exit skips the exit handlers and buffered output the child copied from the test process.
  if (gone == 0) _exit(0);
  // Until it is reaped, the ended child still holds its process id, which the leftover's name
  // carries.
  waitpid(gone, nullptr, 0);
  const std::string leftover = ".data.pv.tmp-" + std::to_string(gone) + "-0";
  data.Write(leftover, "partial");
  for (int killAfter = 1; killAfter <= 12; ++killAfter) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string exe = testing_support::RunnerPath();
    std::string coins = "Coins=" + std::to_string(1000 + killAfter);
    std::string path = data.path();
    std::vector<char*> argv{exe.data(),
                            const_cast<char*>("--headless"),
                            const_cast<char*>("--frames"),
                            const_cast<char*>("20"),
                            const_cast<char*>("--data-dir"),
                            path.data(),
                            const_cast<char*>("--set"),
                            coins.data(),
                            nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end open, fgets would never see the end of the output if the
    // runner exits by itself, and the loop would hang.
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[4096];
    int saves = 0;
    // A runner that ends before its killAfter-th save line just ends the loop unkilled, and the
    // checks below still apply.
    while (fgets(line, sizeof line, in))
      if (std::string(line).rfind("Added data [", 0) == 0 && ++saves == killAfter) {
        kill(pid, SIGKILL);
        break;
      }
    fclose(in);
    int status;
    // Waiting comes before the checks so that nothing is still writing to the folder. The status
    // is ignored, since a kill and a normal exit are both fine.
    waitpid(pid, &status, 0);
    EXPECT_EQ(data.Read("data.pv.corrupt-1"), garbage) << "after " << killAfter;
    // A second copy would mean that a later start found data.pv unusable, so a kill had broken it.
    EXPECT_FALSE(std::filesystem::exists(data.File("data.pv.corrupt-2"))) << "after " << killAfter;
    std::string file = data.Read("data.pv");
    if (file.empty()) continue;  // killed before the first save ever landed
    EXPECT_TRUE(nlohmann::json::accept(file)) << "after " << killAfter << ": " << file;
  }
  EXPECT_FALSE(std::filesystem::exists(data.File(leftover))) << "removed by the first start";

  auto clean = RunRunner({"--headless", "--frames", "3", "--data-dir", data.path()});
  ASSERT_EQ(clean.exitCode, 0) << clean.err;
  for (const auto& entry : std::filesystem::directory_iterator(data.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".data.pv.tmp-"))
        << entry.path() << " left after a clean start";
}

// Aimed at the write itself: each run is killed when the writer's temporary
// file appears, or a set time after (0 to 5 ms in steps of half a
// millisecond), so kills land in the write, its sync, the rename and the
// folder sync. The file must always load, holding one of the values saved.
TEST(Progress, AKillWhileTheTemporaryFileIsWrittenLeavesAFileThatLoads) {
  TempDir data;
  std::set<std::string> saved = {R"({"defaultValue":0,"val":0})"};
  for (int step = 0; step <= 10; ++step) {
    const int inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(inotify, 0);
    ASSERT_GE(inotify_add_watch(inotify, data.path().c_str(), IN_CREATE), 0);
    const std::string coins = std::to_string(5000 + step);
    saved.insert(R"({"defaultValue":0,"val":)" + coins + "}");
    std::string exe = testing_support::RunnerPath();
    std::string set = "Coins=" + coins, path = data.path();
    std::vector<char*> argv{exe.data(),
                            const_cast<char*>("--headless"),
                            const_cast<char*>("--frames"),
                            const_cast<char*>("30"),
                            const_cast<char*>("--data-dir"),
                            path.data(),
                            const_cast<char*>("--set"),
                            set.data(),
                            nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Waits for the temporary file (or the end of the run).
    bool appeared = false;
    while (!appeared) {
      pollfd fd{inotify, POLLIN, 0};
      if (::poll(&fd, 1, 100) > 0) {
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = ::read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
          auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          if (event->len && std::string(event->name).rfind(".data.pv.tmp-", 0) == 0)
            appeared = true;
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      int status;
      if (!appeared && ::waitpid(pid, &status, WNOHANG) == pid) break;
    }
    ::close(inotify);
    if (appeared) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500 * step);
      while (std::chrono::steady_clock::now() < until) {
      }
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(appeared) << "step " << step << ": the run ended without writing";
    const std::string file = data.Read("data.pv");
    if (file.empty()) continue;  // killed before the first save landed
    ASSERT_TRUE(nlohmann::json::accept(file)) << "step " << step << ": " << file;
    const auto json = nlohmann::json::parse(file);
    EXPECT_TRUE(saved.contains(json["Coins"].get<std::string>())) << file;
  }
  // A clean start loads the last file and removes what the kills left.
  auto clean = RunRunner({"--headless", "--frames", "3", "--data-dir", data.path()});
  ASSERT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_FALSE(Contains(clean.out, "corrupt")) << clean.out;
  for (const auto& entry : std::filesystem::directory_iterator(data.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".data.pv.tmp-")) << entry.path();
}

// A second runner on a data folder in use says so and saves nothing; the
// first one's progress stays.
TEST(Progress, ASecondRunnerOnTheSameFolderRunsWithoutSaving) {
  TempDir data;
  testing_support::LiveRunner first(
      {"--headless", "--trace", "--data-dir", data.path(), "--set", "Coins=77"});
  ASSERT_TRUE(first.WaitForLine("saved data.pv"));
  auto second =
      RunRunner({"--headless", "--frames", "30", "--data-dir", data.path(), "--set", "Coins=5"});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(
      Contains(second.err, "runner: progress not saved (data.pv): the data folder " +
                               std::filesystem::canonical(data.path()).string() +
                               " is in use by another runner; nothing is saved in this run"))
      << second.err;
  EXPECT_TRUE(Contains(data.Read("data.pv"), R"(\"val\":77)")) << data.Read("data.pv");
  auto stopped = first.Stop();
  EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
  EXPECT_TRUE(Contains(data.Read("data.pv"), R"(\"val\":77)")) << data.Read("data.pv");
  // Once the first has quit, the folder is free again.
  auto third =
      RunRunner({"--headless", "--frames", "30", "--data-dir", data.path(), "--set", "Coins=6"});
  EXPECT_FALSE(Contains(third.err, "in use")) << third.err;
  EXPECT_TRUE(Contains(data.Read("data.pv"), R"(\"val\":6)")) << data.Read("data.pv");
}

}  // namespace
