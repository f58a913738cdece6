// The harness runs the runner of its own build: under the sanitiser build the
// whole-game tests exercise the sanitised runner, not some other build's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/run_runner.h"

#if defined(__SANITIZE_ADDRESS__)
#define E2E_TESTS_USE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define E2E_TESTS_USE_ASAN 1
#endif
#endif
#ifndef E2E_TESTS_USE_ASAN
#define E2E_TESTS_USE_ASAN 0
#endif

namespace {

using testing_support::RunnerPath;
using testing_support::RunRunner;

TEST(Harness, RunsTheRunnerBuiltBesideTheTests) {
  // Every executable of a build folder goes to its bin/, so the runner of
  // this build sits beside this test binary.
  auto self = std::filesystem::canonical("/proc/self/exe");
  auto runner = std::filesystem::canonical(RunnerPath());
  EXPECT_EQ(runner.parent_path(), self.parent_path()) << "RUNNER_BIN=" << RunnerPath();
  EXPECT_EQ(runner.filename(), "runner");
}

TEST(Harness, TheRunnerIsSanitisedExactlyWhenTheTestsAre) {
  // AddressSanitizer's run-time lists its flags at start-up when asked to; a
  // runner built without it ignores the variable.
  auto r = RunRunner({"--types"}, {{"ASAN_OPTIONS", "help=1"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  bool runnerSanitised = r.err.find("Available flags for AddressSanitizer") != std::string::npos;
  EXPECT_EQ(runnerSanitised, bool(E2E_TESTS_USE_ASAN))
      << RunnerPath() << (runnerSanitised ? " is" : " is not") << " built with AddressSanitizer";
}

}  // namespace
