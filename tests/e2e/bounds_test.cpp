// Hostile numbers, files and folders, each as a player or an author could
// meet it: every one ends in a clear error (status 2) or a bounded game
// that runs and ends normally (status 0), with a message naming the cause;
// never an abort, a sanitizer report or an endless run.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/run_runner.h"

namespace {

using testing_support::RunRunner;
using testing_support::TempDir;

// One row of the table below. The loop calls setUp on two fresh folders, puts their paths into
// args, runs the runner and compares its exit status and printed text with the last two fields.
struct Reproduction {
  const char* what;
  // Prepares the content folder and the data folder.
  std::function<void(const TempDir& content, const TempDir& data)> setUp;
  // "{content}" and "{data}" stand for the folders.
  std::vector<std::string> args;
  // 2 where --check must refuse the content; 0 where the content is good or the game must still
  // play to its end despite the bad input.
  int status;
  // Matched as a substring, so parts that vary, such as a level count or a folder's path, are left
  // out.
  const char* said;  // in standard output or standard error
};

// A standalone content set holding one asset or one scene entity.
std::string Assets(const std::string& json) {
  return R"({"assets": [)" + json + "]}";
}
// The entity is named E, which is why the expected messages of the scene cases carry "(E)".
std::string Scene(const std::string& components) {
  return R"({"scene": [{"name": "E", "components": [)" + components + "]}]}";
}

const std::vector<std::string> kCheck = {"--check", "{content}"};
const std::vector<std::string> kRun = {"--headless", "--frames", "5", "--data-dir", "{data}"};

// A 16-bit stereo 44.1 kHz WAV header promising `dataBytes` of samples.
std::string WaveHeader(uint32_t dataBytes) {
  // The 44 bytes of the header, with dots where put() fills in numbers. The tags must stay at
  // offsets 0, 8, 12 and 36, because the offsets below count on them.
  std::string h = "RIFF....WAVEfmt ....................data....";
  auto put = [&](size_t at, uint32_t value, int bytes) {
    // WAV numbers are little-endian, so the lowest byte goes first: 44100 (0xAC44) is stored as 44
    // AC 00 00.
    for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  };
  // The RIFF size leaves out its own tag and size field: 44 + dataBytes - 8.
  put(4, 36 + dataBytes, 4);
  put(16, 16, 4);
  put(20, 1, 2);  // PCM
  put(22, 2, 2);  // stereo
  put(24, 44100, 4);
  // Bytes per second: two channels of two bytes each make 176400, the figure by which a length in
  // seconds follows from dataBytes.
  put(28, 44100 * 4, 4);
  put(32, 4, 2);
  put(34, 16, 2);
  put(40, dataBytes, 4);
  return h;
}

// Both lists are taken by value, so appending here leaves the shared kRun unchanged for the other
// cases.
std::vector<std::string> With(std::vector<std::string> args, std::vector<std::string> more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(Bounds, EveryReproductionEndsInAClearErrorOrABoundedRunningGame) {
  const auto none = [](const TempDir&, const TempDir&) {};
  const auto content = [](std::string json) {
    // The text is captured by value because the loop calls this lambda long after the parameter is
    // gone.
    return [json](const TempDir& c, const TempDir&) { c.Write("a.json", json); };
  };
  const auto saveFile = [](std::string text) {
    return [text](const TempDir&, const TempDir& d) { d.Write("data.pv", text); };
  };
  const std::vector<Reproduction> cases = {
      {"level counter at the int limit", none,
       With(kRun,
            {"--set", "LevelIndex=2147483647", "--autoplay", "--levels", "1", "--frames", "4000"}),
       0, " levels completed, "},
      {"level counter continued to the int limit", none,
       With(kRun,
            {"--set", "LevelIndex=2147483646", "--autoplay", "--levels", "2", "--frames", "8000"}),
       0, " levels completed, "},
      {"maxParticles of 2147483647",
       content(Scene(R"({"type": "ParticleSystem", "maxParticles": 2147483647})")), kCheck, 2,
       "maxParticles (E): 2147483647 is out of this field's range: 0 to 100000"},
      {"a burst of 2147483647",
       content(Scene(R"({"type": "ParticleSystem", "bursts": [{"count": 2147483647}]})")), kCheck,
       2, "/bursts/0/count (E): 2147483647 is out of this field's range: 0 to 100000"},
      {"a million steps per second",
       content(Assets(R"({"type": "PhysicsSettings", "name": "P", "stepsPerSecond": 1000000})")),
       kCheck, 2, "stepsPerSecond (asset P): 1000000 is out of this field's range: 1 to 1000"},
      {"a million steps per frame",
       content(Assets(R"({"type": "PhysicsSettings", "name": "P", "maxStepsPerFrame": 1000000})")),
       kCheck, 2, "maxStepsPerFrame (asset P): 1000000 is out of this field's range: 1 to 64"},
      {"a course of 100,000 segments",
       content(Scene(R"({"type": "ObstacleGenerator", "_numberOfSegments": 100000})")), kCheck, 2,
       "_numberOfSegments (E): 100000 is out of this field's range: at most 2000"},
      {"a sound file of 1 GB",
       [](const TempDir& c, const TempDir&) {
         c.Write("a.json",
                 Assets(R"({"type": "AudioClip", "name": "Big", "file": "sounds/big.wav"})"));
         c.Write("sounds/big.wav", "RIFF");
         // Growing the file fills it with zeros, so it has no valid header; the expected error is
         // about its size alone.
         std::filesystem::resize_file(c.File("sounds/big.wav"), 1u << 30);  // sparse
       },
       kCheck, 2, "\"sounds/big.wav\" is larger than 32 MiB, the most read of a sound file"},
      {"a long sound file of 1 GB",
       [](const TempDir& c, const TempDir&) {
         c.Write("a.json",
                 Assets(R"({"type": "AudioClip", "name": "Long", "file": "sounds/long.wav"})"));
         // The promised samples plus the 44 header bytes come to exactly 1 GiB, so the header
         // agrees with the resized file and the content is good.
         c.Write("sounds/long.wav", WaveHeader((1u << 30) - 44));
         std::filesystem::resize_file(c.File("sounds/long.wav"), 1u << 30);  // sparse silence
       },
       kCheck, 0, "content is good"},
      {"a long sound file cut short",
       [](const TempDir& c, const TempDir&) {
         c.Write("a.json",
                 Assets(R"({"type": "AudioClip", "name": "Cut", "file": "sounds/cut.wav"})"));
         c.Write("sounds/cut.wav", WaveHeader((1u << 30) - 44));
         // The header promises 1073741780 bytes, which at 176400 a second is 6087.0 s, while 10
         // MiB holds only about 59 s.
         std::filesystem::resize_file(c.File("sounds/cut.wav"), 10u << 20);
       },
       kCheck, 2, "\"sounds/cut.wav\" is cut short: its header promises 6087.0 s of sound"},
      {"a save file of 1 GB",
       [](const TempDir&, const TempDir& d) {
         d.Write("data.pv", "{");
         std::filesystem::resize_file(d.File("data.pv"), 1u << 30);  // sparse
       },
       kRun, 0, "is larger than 8 MiB, the most read of such a file"},
      {"a save file that is a folder",
       [](const TempDir&, const TempDir& d) {
         std::filesystem::create_directories(d.File("data.pv"));
       },
       kRun, 0, "is a folder, not a file; it is kept as"},
      {"a save file that is a pipe",
       [](const TempDir&, const TempDir& d) {
         // Opening a pipe for reading normally blocks until a writer comes, and none does here, so
         // a plain open would hang the run. A failed ASSERT leaves only this lambda; the loop goes
         // on.
         ASSERT_EQ(::mkfifo(d.File("data.pv").c_str(), 0600), 0);
       },
       kRun, 0, "is a special file, not a file; it is kept as"},
      {"a save file linked to /dev/zero",
       [](const TempDir&, const TempDir& d) {
         // Reading /dev/zero never reaches an end, so a reader waiting for one would not finish.
         std::filesystem::create_symlink("/dev/zero", d.File("data.pv"));
       },
       kRun, 0, "is a link, not a file; it is kept as"},
      {"a save file with a key given twice",
       saveFile(R"({"Coins":"{\"val\":5}","Coins":"{\"val\":900000}"})"), kRun, 0,
       "Saved data for \"Coins\" is not used (its key is given twice in the file)"},
      {"a saved level counter beyond an int",
       saveFile(R"({"LevelIndex":"{\"defaultValue\":0,\"val\":99999999999}"})"), kRun, 0,
       "Saved data for \"LevelIndex\" is out of range (/val: integer 99999999999 is out of the "
       "range"},
      {"a saved upgrade level the track does not have", saveFile(R"({"SpeedUpgrade":"999"})"), kRun,
       0, "has no level 999"},
  };
  for (const Reproduction& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir contentFolder, dataFolder;
    c.setUp(contentFolder, dataFolder);
    std::vector<std::string> args;
    for (std::string arg : c.args) {
      // Only an argument that is exactly the placeholder is replaced; one inside a longer argument
      // would reach the runner as it stands.
      if (arg == "{content}") arg = contentFolder.path();
      if (arg == "{data}") arg = dataFolder.path();
      args.push_back(arg);
    }
    const auto r = RunRunner(args);
    // EXPECT rather than ASSERT, so that one failing case does not hide those after it.
    EXPECT_EQ(r.exitCode, c.status) << r.out << r.err;
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.said), std::string::npos) << all;
    // UndefinedBehaviorSanitizer by default prints "runtime error" and carries on, so the exit
    // status alone could still look right.
    EXPECT_EQ(all.find("runtime error"), std::string::npos) << all;
    EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << all;
  }
}

}  // namespace
