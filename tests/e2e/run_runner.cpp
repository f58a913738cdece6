/*
 * Starts the runner as a child process and gathers its exit status and both output streams into a
 * RunResult. RunRunner points the streams at files and blocks until the child ends. LiveRunner
 * keeps standard error on a pipe, so a test can act on the running child: WaitForLine and Stop
 * both fill err_ through ReadMore, and Stop reaps the child and stores the result. Both take the
 * executable from RunnerPath and keep captures in a TempDir.
 */
#include "tests/e2e/run_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {
namespace {

// A closing newline adds no empty line: "a\nb\n" gives two lines and empty text none, so a test
// can count lines of output.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string ReadFd(int fd) {
  std::string data;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
  return data;
}

}  // namespace

const std::string& RunnerPath() {
  // A failed check throws and leaves `path` unset, so every test that runs the
  // game fails with the reason instead of quietly running some other runner.
  static const std::string path = [] {
    const char* value = std::getenv("RUNNER_BIN");
    if (!value || !*value)
      throw std::runtime_error(
          "RUNNER_BIN is not set: CTest sets it to the runner of this build folder; "
          "to run this test binary by hand, set it to that runner (BUILD/bin/runner)");
    std::error_code ec;
    // With an error_code a failed lookup gives false instead of throwing. A folder can pass the
    // X_OK test, so the file type is checked too.
    if (!std::filesystem::is_regular_file(value, ec) || access(value, X_OK) != 0)
      throw std::runtime_error(std::string("RUNNER_BIN=") + value + " names no executable file");
    std::fprintf(stderr, "e2e: running %s\n", value);
    return std::string(value);
  }();
  return path;
}

std::vector<std::string> RunResult::outLines() const {
  return SplitLines(out);
}
std::vector<std::string> RunResult::errLines() const {
  return SplitLines(err);
}

RunResult RunRunner(const std::vector<std::string>& args, const EnvChanges& env) {
  TempDir captures;
  std::string outPath = captures.File("out"), errPath = captures.File("err");
  // Files, not pipes: the child cannot block on a full pipe while this process sits in waitpid.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::string exe = RunnerPath();
  std::vector<char*> argv{exe.data()};
  // argv wants writable strings, so `args` is copied; the copies must stay alive and unmoved until
  // posix_spawn returns.
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // A name in `env` drops the inherited entry whether or not it has a value. {"DISPLAY",
    // nullopt} thus removes DISPLAY, as the loop below adds nothing back.
    if (!env.count(entry.substr(0, entry.find('=')))) variables.push_back(entry);
  }
  for (auto& [name, value] : env)
    if (value) variables.push_back(name + "=" + *value);
  // Pointers are taken only now, as a growing `variables` would move its strings and leave them
  // dangling.
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + exe);
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  // Death by a signal becomes 128 plus its number, as in a shell: SIGSEGV (11) gives 139.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  int fd = open(outPath.c_str(), O_RDONLY);
  result.out = ReadFd(fd);
  close(fd);
  fd = open(errPath.c_str(), O_RDONLY);
  result.err = ReadFd(fd);
  close(fd);
  return result;
}

LiveRunner::LiveRunner(const std::vector<std::string>& args)
    : captures_(std::make_unique<TempDir>()) {
  outPath_ = captures_->File("out");
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  std::string exe = RunnerPath();
  std::vector<char*> argv{exe.data()};
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process holds a write end, the pipe has no end of file, and Stop would drain until
  // the poll timeout.
  close(pipeFds[1]);
  errFd_ = pipeFds[0];
  // The destructor does not run when the constructor throws, so the read end is closed here.
  if (rc != 0) {
    close(errFd_);
    throw std::runtime_error("cannot start " + exe);
  }
  pid_ = pid;
}

LiveRunner::~LiveRunner() {
  if (!result_ && pid_ > 0) Stop();
}

bool LiveRunner::ReadMore() {
  if (errFd_ < 0) return false;
  pollfd p{errFd_, POLLIN, 0};
  // A closed pipe also wakes poll; read then returns 0. Timeout, end and error all give false.
  if (poll(&p, 1, 120'000) <= 0) return false;
  char buf[4096];
  ssize_t n = read(errFd_, buf, sizeof buf);
  if (n <= 0) return false;
  err_.append(buf, static_cast<size_t>(n));
  return true;
}

std::optional<std::string> LiveRunner::WaitForLine(const std::string& text) {
  for (;;) {
    size_t end;
    // Only whole lines are searched: with "a\nb" scanned_ becomes 2 and "b" waits for its newline.
    // Lines passed over are not searched again, so calls must follow the order of the output.
    while ((end = err_.find('\n', scanned_)) != std::string::npos) {
      std::string line = err_.substr(scanned_, end - scanned_);
      scanned_ = end + 1;
      if (line.find(text) != std::string::npos) return line;
    }
    if (!ReadMore()) return std::nullopt;
  }
}

RunResult LiveRunner::Stop() {
  // A second call must not signal or wait again, as the pid is gone once reaped.
  if (result_) return *result_;
  kill(pid_, SIGTERM);
  // Drained to the end, so that a runner blocked on a full pipe can finish.
  while (ReadMore()) {
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  close(errFd_);
  errFd_ = -1;
  RunResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  int fd = open(outPath_.c_str(), O_RDONLY);
  result.out = ReadFd(fd);
  close(fd);
  result.err = err_;
  result_ = result;
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "runner-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so `pattern` holds the real name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& text) const {
  std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
  std::ofstream(File(name), std::ios::binary) << text;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

RunResult RunWindowed(const std::vector<std::string>& args) {
#if defined(__SANITIZE_ADDRESS__)
  const char* options = std::getenv("ASAN_OPTIONS");
  // A later option overrides an earlier one, so the addition goes last: "detect_leaks=1" becomes
  // "detect_leaks=1:detect_leaks=0".
  return RunRunner(args,
                   {{"ASAN_OPTIONS", std::string(options ? options : "") + ":detect_leaks=0"}});
#else
  return RunRunner(args);
#endif
}

bool FellBackToHeadless(const RunResult& r) {
  return r.err.find("running headless") != std::string::npos;
}

}  // namespace testing_support
