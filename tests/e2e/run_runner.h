// Runs the runner as a child process and collects what it printed. The runner
// is the file RUNNER_BIN names, which CTest sets to the runner of the same build
// folder as the tests (a sanitised build tests its sanitised runner).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  std::vector<std::string> outLines() const;
  std::vector<std::string> errLines() const;
};

// Changes to the test's environment for one run: a value sets the variable,
// nothing removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// The runner RUNNER_BIN names. Throws, saying why, when it is unset or names no
// executable file; logs the path on standard error the first time.
const std::string& RunnerPath();

// Runs the runner with `args` (no shell involved).
RunResult RunRunner(const std::vector<std::string>& args, const EnvChanges& env = {});

// A run that may open a window. Mesa's GL leaks inside Mesa when it is torn
// down, so sanitizer builds check these runs for everything but leaks.
RunResult RunWindowed(const std::vector<std::string>& args);
// True when the runner could open no window and said it runs headless.
bool FellBackToHeadless(const RunResult& r);

// A runner left running while the test acts on it. Its standard error (where
// --trace writes) comes through a pipe that the test reads line by line as the
// runner writes; its standard output goes to a file.
class LiveRunner {
 public:
  explicit LiveRunner(const std::vector<std::string>& args);
  ~LiveRunner();  // stops the runner if it still runs
  LiveRunner(const LiveRunner&) = delete;
  LiveRunner& operator=(const LiveRunner&) = delete;

  // Reads standard error until a line containing `text` has come, and returns
  // it; nothing when the runner ended first. A runner that writes nothing for
  // two minutes counts as ended, so that a hung runner fails the test instead
  // of hanging it.
  std::optional<std::string> WaitForLine(const std::string& text);
  // Asks the runner to quit (SIGTERM, as a player closing it), reads the rest
  // and waits for it; `err` holds all of its standard error.
  RunResult Stop();

 private:
  bool ReadMore();

  int pid_ = -1;
  int errFd_ = -1;
  std::string outPath_;
  std::string err_;
  size_t scanned_ = 0;  // err_ before this has been searched line by line
  std::optional<RunResult> result_;
  std::unique_ptr<class TempDir> captures_;
};

// A fresh empty folder under the test's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace testing_support
