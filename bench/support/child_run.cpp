/*
 * Runs the current executable again with its standard output on a pipe and reads that pipe to its
 * end before collecting the child.
 */
#include "bench/support/child_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

extern char** environ;

namespace bench {

bool RunSelfAsChild(const std::string& filter, const std::vector<std::string>& variables,
                    const std::function<void(const char* line)>& onLine) {
  int out[2];
  if (pipe(out) != 0) return false;
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filterArg = "--benchmark_filter=" + filter;
  std::vector<char*> argv{self.data(), filterArg.data(), nullptr};
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  environment.insert(environment.end(), variables.begin(), variables.end());
  std::vector<char*> envp;
  // The pointers are taken only once environment is complete, since growing it could move the
  // strings.
  for (auto& v : environment) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy onto descriptor 1 comes before the closes, which drop the pipe ends the child no
  // longer needs.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end open, fgets would never see end of file.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return false;
  }
  std::FILE* lines = fdopen(out[0], "r");
  // A line over 511 characters reaches onLine in pieces.
  char line[512];
  while (std::fgets(line, sizeof line, lines)) onLine(line);
  std::fclose(lines);
  int status = 0;
  waitpid(child, &status, 0);
  return true;
}

}  // namespace bench
