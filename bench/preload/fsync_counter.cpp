// A preloaded library (LD_PRELOAD) for the saves benchmark: counts the
// fsyncs a process makes on its main thread (the runner's frame thread) and
// on other threads, and the renames onto a file named data.pv (each one a
// save written), and writes the counts to the file FSYNC_COUNT_FILE names
// when the process exits: "main OTHER RENAMES".
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> mainFsyncs{0}, otherFsyncs{0}, saves{0};

bool OnMainThread() {
  return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

void Count() {
  (OnMainThread() ? mainFsyncs : otherFsyncs)++;
}

bool IsSaveFile(const char* path) {
  const size_t n = std::strlen(path);
  return n >= 7 && std::strcmp(path + n - 7, "data.pv") == 0 && (n == 7 || path[n - 8] == '/');
}

struct Report {
  ~Report() {
    const char* file = std::getenv("FSYNC_COUNT_FILE");
    if (!file) return;
    if (std::FILE* out = std::fopen(file, "w")) {
      std::fprintf(out, "%ld %ld %ld\n", mainFsyncs.load(), otherFsyncs.load(), saves.load());
      std::fclose(out);
    }
  }
} report;

}  // namespace

extern "C" {

int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  Count();
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  Count();
  return real(fd);
}

int rename(const char* from, const char* to) {
  static auto real =
      reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  if (to && IsSaveFile(to)) saves++;
  return real(from, to);
}

}  // extern "C"
