// The whole runner with its threads: an autoplayed run of a few levels,
// headless, with the sound output on OpenAL's null driver (its mixer thread)
// and the save writer thread. Under the tsan preset the runner is built with
// ThreadSanitizer too, so a race anywhere in a played run fails this test.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RunnerThreads, AnAutoplayedRunOfThreeLevelsHasNoRace) {
  const char* runner = std::getenv("RUNNER_BIN");
  ASSERT_NE(runner, nullptr) << "RUNNER_BIN names the runner of this build";
  std::string folder = (std::filesystem::temp_directory_path() / "runner-threads-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string out = folder + "/out", err = folder + "/err", data = folder + "/data";

  std::vector<std::string> args = {runner, "--headless", "--autoplay", "--levels",
                                   "3",    "--frames",   "20000",      "--seed",
                                   "5",    "--data-dir", data};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The null driver mixes on its own thread, as a real device does.
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ALSOFT_DRIVERS=", 0) != 0) variables.emplace_back(*e);
  variables.emplace_back("ALSOFT_DRIVERS=null");
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, runner, &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);

  const std::string errors = ReadFile(err);
  const std::string output = ReadFile(out);
  EXPECT_EQ(errors.find("ThreadSanitizer"), std::string::npos) << errors;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;
  EXPECT_NE(output.find(" levels completed, "), std::string::npos) << output;
  EXPECT_TRUE(std::filesystem::is_regular_file(data + "/data.pv")) << "progress saved";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
