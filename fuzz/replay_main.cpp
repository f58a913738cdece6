// Replays saved fuzz inputs without libFuzzer: feeds every file of the folders
// (or the files) named on the command line to the target's
// LLVMFuzzerTestOneInput, one at a time, in name order. A folder that does not
// exist counts as empty (a target without regressions has none), but the run
// fails when no input at all was found, so a wrong path cannot pass unnoticed.
// Each input runs in a child process of its own, so that one faulty input (an
// abort, a sanitizer report, an uncaught exception) does not hide the others:
// the run lists every input that failed and then fails.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> Inputs(const std::filesystem::path& where) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  if (std::filesystem::is_regular_file(where, ec)) return {where};
  if (!std::filesystem::is_directory(where, ec)) return found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(where, ec))
    if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
      found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

// Runs one input in a child process; returns how it ended ("" when well).
std::string RunInChild(const std::string& bytes) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "cannot fork";
  if (child == 0) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // A normal exit: the target's static objects clean up (temporary
    // folders) and the leak checker of a sanitised build looks at this input.
    std::exit(0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "lost the child process";
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0) return "exit status " + std::to_string(WEXITSTATUS(status));
  return "";
}

int main(int argc, char** argv) {
  std::size_t replayed = 0;
  std::vector<std::string> failed;
  for (int i = 1; i < argc; ++i) {
    for (const auto& path : Inputs(argv[i])) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return 1;
      }
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
      if (std::string how = RunInChild(bytes); !how.empty())
        failed.push_back(path.string() + " (" + how + ")");
      ++replayed;
    }
  }
  if (replayed == 0) {
    std::fprintf(stderr, "replay: no input found in the folders given\n");
    return 1;
  }
  if (!failed.empty()) {
    std::fprintf(stderr, "replay: %zu of %zu inputs failed:\n", failed.size(), replayed);
    for (const auto& f : failed) std::fprintf(stderr, "  %s\n", f.c_str());
    return 1;
  }
  std::fprintf(stderr, "replay: %zu inputs, no fault\n", replayed);
  return 0;
}
