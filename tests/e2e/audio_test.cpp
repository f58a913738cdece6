// A whole-game run of the audio test content (tests/content/audio): a tap on
// its play button plays a click (a one-shot through the SFX group) and starts
// the run loop (a looping shared source through the music group), and what
// OpenAL's wave writer recorded holds sound from the traced start on.
//
// The wave writer mixes in real time, so this run is the runner's paced one
// (no --frames): the test reads the trace as it comes and ends the run with
// SIGTERM once a marker tap at a later frame has been traced.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/run_runner.h"

extern char** environ;

namespace {

using testing_support::RunRunner;
using testing_support::TempDir;

constexpr int kPlayFrame = 20;    // the tap on the play button
constexpr int kSecondTap = 21;    // again: the click is dropped, the loop restarts
constexpr int kMarkerFrame = 70;  // a tap on nothing; the run is ended once it is traced

struct PacedRun {
  int exitCode = -1;
  std::vector<std::string> trace;  // standard error, line by line
  bool timedOut = false;
};

// Runs the runner with `args` and `env` added to the environment, reading its
// standard error line by line; sends SIGTERM once a line contains `stopAt`.
PacedRun RunUntil(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::string& stopAt, const std::string& stdoutFile) {
  const std::string exe = testing_support::RunnerPath();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> argStrings{exe};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings(env);
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& v : envStrings) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  PacedRun run;
  if (rc != 0) {
    close(pipeFds[0]);
    return run;
  }

  // A generous bound on a run of about a second and a half, for a loaded machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string pending;
  bool stopped = false;
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the runner has closed standard error: it is done
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      run.trace.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
      if (!stopped && run.trace.back().find(stopAt) != std::string::npos) {
        kill(pid, SIGTERM);  // the runner quits at the end of the frame
        stopped = true;
      }
    }
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

struct Recording {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // interleaved
  double seconds() const { return channels && rate ? samples.size() / double(channels * rate) : 0; }
  // The largest sample of every channel between two times.
  float Peak(double from, double to) const {
    size_t a = static_cast<size_t>(std::max(0.0, from) * rate) * channels;
    size_t b = std::min(samples.size(), static_cast<size_t>(std::max(0.0, to) * rate) * channels);
    float peak = 0;
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
  }
  // When the first sample louder than `level` comes; -1 for never.
  double FirstAbove(float level) const {
    for (size_t i = 0; i < samples.size(); ++i)
      if (std::fabs(samples[i]) > level) return double(i / channels) / rate;
    return -1;
  }
};

Recording Read(const std::string& file) {
  Recording r;
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) return r;
  r.channels = info.channels;
  r.rate = info.samplerate;
  r.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  sf_count_t got = sf_readf_float(f, r.samples.data(), info.frames);
  r.samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * info.channels);
  sf_close(f);
  return r;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

TEST(Audio, TheWaveWriterRecordsTheTracedSoundsAndSilenceBefore) {
  TempDir dir;
  const std::string wave = dir.File("out.wav");
  dir.Write("alsoft.conf", "[wave]\nfile = " + wave + "\n");
  auto frame = [](int n) { return std::to_string(n); };
  PacedRun run = RunUntil({"--headless",
                           "--realtime",
                           "--no-shipped-content",
                           "--content",
                           "tests/content/audio",
                           "--trace",
                           "--seed",
                           "3",
                           "--data-dir",
                           dir.File("data"),
                           "--tap-at-frame",
                           frame(kPlayFrame),
                           "540",
                           "1500",
                           "--tap-at-frame",
                           frame(kSecondTap),
                           "540",
                           "1500",
                           "--tap-at-frame",
                           frame(kMarkerFrame),
                           "540",
                           "300"},
                          {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + dir.File("alsoft.conf")},
                          "[frame " + frame(kMarkerFrame) + "] tap 540 300", dir.File("out.txt"));
  ASSERT_FALSE(run.timedOut) << Join(run.trace);
  ASSERT_EQ(run.exitCode, 0) << Join(run.trace);

  // What was played, and when: "[frame N] sound CLIP on SOURCE volume V pitch
  // P" or "[frame N] sound CLIP dropped", as "N CLIP" or "N CLIP dropped".
  std::vector<std::string> sounds;
  for (auto& line : run.trace) {
    const size_t sound = line.find("] sound ");
    if (line.rfind("[frame ", 0) != 0 || sound == std::string::npos) continue;
    const std::string frameNumber = line.substr(7, sound - 7);
    const std::string rest = line.substr(sound + 8);
    const std::string clip = rest.substr(0, rest.find(' '));
    if (rest == clip + " dropped")
      sounds.push_back(frameNumber + " " + clip + " dropped");
    else if (rest.rfind(clip + " on AudioSource volume ", 0) == 0 &&
             rest.find(" pitch ") != std::string::npos)
      sounds.push_back(frameNumber + " " + clip);
    else
      ADD_FAILURE() << "not a sound line: " << line;
  }
  EXPECT_EQ(sounds,
            (std::vector<std::string>{
                frame(kPlayFrame) + " button_click", frame(kPlayFrame) + " run_loop",
                frame(kSecondTap) + " button_click dropped", frame(kSecondTap) + " run_loop"}))
      << Join(run.trace);

  Recording r = Read(wave);
  ASSERT_GT(r.channels, 0) << "no wave file written\n" << Join(run.trace);
  // Frame N starts (N - 1) / 60 s after the first, which comes after the
  // output opened; a frame may run late, never early. The writer mixes a
  // period at a time as its span of real time passes, so a sound started
  // within a period lands at that period's start: up to one period (some
  // 20 ms) earlier than its time.
  const double played = (kPlayFrame - 1) / 60.0;
  const double period = 0.05;
  const double heard = r.FirstAbove(0.01f);
  ASSERT_GE(heard, 0) << "the recording is silence throughout";
  EXPECT_GE(heard, played - period) << "sound before the first one was traced";
  EXPECT_LT(r.Peak(0, played - period), 0.001f);
  // From then on the loop sounds until the run ends: no 50 ms without it
  // (the last 0.1 s, while the device closes, aside).
  EXPECT_GE(r.seconds() - heard, (kMarkerFrame - kPlayFrame) / 60.0 - 0.1) << r.seconds();
  for (double t = heard; t + 0.05 < r.seconds() - 0.1; t += 0.05)
    EXPECT_GT(r.Peak(t, t + 0.05), 0.01f) << "silent at " << t << " s of " << r.seconds();
}

// A content folder's sound files are read with the clips that name them; any
// other file is named by --check, and a clip whose file is missing refuses
// the folder, for --check and for a run alike.
TEST(Audio, CheckReadsTheSoundFilesClipsNameAndNamesTheOthers) {
  TempDir content, data;
  std::filesystem::copy("tests/content/audio", content.path(),
                        std::filesystem::copy_options::recursive);
  // The sounds are copied, not linked: the changes below stay in the copy.
  ASSERT_FALSE(std::filesystem::is_symlink(content.File("sounds")));
  std::filesystem::copy_file("content/sounds/coin.wav", content.File("sounds/extra.wav"));
  content.Write("notes.txt", "not content");
  auto good = RunRunner({"--check", content.path()});
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_NE(good.err.find("runner: warning: sounds/extra.wav: no AudioClip names this sound file"),
            std::string::npos)
      << good.err;
  EXPECT_NE(good.err.find("runner: warning: notes.txt: not read"), std::string::npos) << good.err;
  EXPECT_EQ(good.err.find("run_loop.wav"), std::string::npos) << good.err;
  EXPECT_EQ(good.err.find("button_click.wav"), std::string::npos) << good.err;

  std::filesystem::remove(content.File("sounds/run_loop.wav"));
  const std::string missing =
      "AudioClip \"run_loop\": the sound file \"sounds/run_loop.wav\" does not exist";
  auto bad = RunRunner({"--check", content.path()});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find(missing), std::string::npos) << bad.err;
  auto play = RunRunner({"--headless", "--frames", "5", "--no-shipped-content", "--content",
                         content.path(), "--data-dir", data.path()});
  EXPECT_EQ(play.exitCode, 2);
  EXPECT_NE(play.err.find(missing), std::string::npos) << play.err;
}

}  // namespace
