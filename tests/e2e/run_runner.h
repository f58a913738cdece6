// Runs the runner as a child process and collects what it printed. The runner
// is the file RUNNER_BIN names, which CTest sets to the runner of the same build
// folder as the tests (a sanitised build tests its sanitised runner).
#pragma once

#include <map>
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
