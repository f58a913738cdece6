// Runs build/bin/runner as a child process and collects what it printed.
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

// Runs the runner with `args` (no shell involved).
RunResult RunRunner(const std::vector<std::string>& args, const EnvChanges& env = {});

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
