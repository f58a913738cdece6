// Saved progress across whole runs: the first run's file, values written from
// the command line surviving a restart, tolerant reading, and crash safety.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "tests/e2e/run_runner.h"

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
  EXPECT_TRUE(Contains(r.out, "\n: File does not exist\n")) << r.out;
  std::string file = data.Read("data.pv");
  EXPECT_EQ(file.find('\n'), std::string::npos);
  auto json = nlohmann::json::parse(file);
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
            R"("HighQuality":"{\"defaultValue\":true,\"val\":true}"})");
  auto second = RunRunner({"--headless", "--frames", "3", "--data-dir", data.path()});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_FALSE(Contains(second.out, "File does not exist"));
  // Loading notifies the save handler, which saves what was loaded.
  EXPECT_TRUE(Contains(second.out, R"(Added data [Coins - {"defaultValue":0,"val":120}])"))
      << second.out;
}

TEST(Progress, AFileWithAnEmptyObjectOrGarbageChangesNothing) {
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
  EXPECT_FALSE(std::filesystem::exists(data.File("data.pv")));
}

TEST(Progress, AnIntegerBeyondTheFieldIsRefusedNotWrapped) {
  TempDir data;
  data.Write("data.pv", R"({"Coins":"{\"defaultValue\":0,\"val\":18446744073709551615}"})");
  auto r = RunRunner({"--headless", "--frames", "3", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "integer 18446744073709551615 out of range")) << r.out;
  EXPECT_FALSE(Contains(data.Read("data.pv"), R"(\"val\":-1)")) << data.Read("data.pv");
}

TEST(Progress, AFileThatCannotBeUsedIsMovedAsideAndKeptByteForByte) {
  TempDir data;
  const std::string garbage = R"({"Coins":"{\"defaultValue\":0,\"val\":4)";
  data.Write("data.pv", garbage);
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

TEST(Progress, ALinkOutOfTheDataFolderIsNotFollowed) {
  TempDir data, outside;
  outside.Write("data.pv", "outside");
  std::filesystem::create_symlink(outside.File("data.pv"), data.File("data.pv"));
  auto r = RunRunner({"--headless", "--frames", "3", "--data-dir", data.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "leads out of the data folder through a link")) << r.out;
  EXPECT_EQ(outside.Read("data.pv"), "outside");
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
  if (gone == 0) _exit(0);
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
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[4096];
    int saves = 0;
    while (fgets(line, sizeof line, in))
      if (std::string(line).rfind("Added data [", 0) == 0 && ++saves == killAfter) {
        kill(pid, SIGKILL);
        break;
      }
    fclose(in);
    int status;
    waitpid(pid, &status, 0);
    EXPECT_EQ(data.Read("data.pv.corrupt-1"), garbage) << "after " << killAfter;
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

}  // namespace
