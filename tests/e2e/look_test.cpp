// The shipped game's look, guarded by reference screenshots: the first
// screen, a running level, a target's death, a failed and a completed level,
// each taken in a window under SDL's offscreen driver from a fresh save with
// a fixed seed, and compared with its reference in tests/content/look within
// a tolerance (the driver may round differently, particles move). The first
// screen and the running HUD are also taken in the two landscape shapes, a
// small desktop window and a 720p one. To write
// new references after an intended change of the look, run with
// UPDATE_REFERENCE_IMAGES=1 and look at them before committing
// (tests/content/look/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/pixel_image.h"
#include "tests/e2e/run_runner.h"

namespace {

using engine::PixelImage;
using engine::Rgba8;
using testing_support::FellBackToHeadless;
using testing_support::RunWindowed;
using testing_support::TempDir;

struct Shot {
  const char* name;
  std::vector<std::string> args;
  const char* windowSize = "540x960";
};

// The frames are chosen where each picture is settled: level 1 ends at
// frame 519 with seed 3, its first target dies at frame 116, and level 2
// fails at the release of a tap.
const Shot kShots[] = {
    {"menu", {"--frames", "20"}},
    {"running", {"--autoplay", "--frames", "300"}},
    {"kill", {"--autoplay", "--frames", "118"}},
    {"failed", {"--set", "LevelIndex=1", "--tap-at-frame", "40", "540", "1500", "--frames", "140"}},
    {"completed", {"--autoplay", "--frames", "560"}},
    {"menu-960x540", {"--frames", "20"}, "960x540"},
    {"running-960x540", {"--autoplay", "--frames", "300"}, "960x540"},
    {"menu-1280x720", {"--frames", "20"}, "1280x720"},
    {"running-1280x720", {"--autoplay", "--frames", "300"}, "1280x720"},
};

int Difference(Rgba8 a, Rgba8 b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::optional<PixelImage> Take(const Shot& shot, TempDir& data, std::string& png, bool& skipped) {
  std::vector<std::string> args = shot.args;
  for (const char* a : {"--seed", "3", "--window-size", shot.windowSize}) args.emplace_back(a);
  args.insert(args.end(), {"--data-dir", data.File("save"), "--screenshot", data.File("shot.png")});
  auto r = RunWindowed(args);
  skipped = FellBackToHeadless(r);
  if (skipped || r.exitCode != 0) {
    if (!skipped) ADD_FAILURE() << shot.name << ": " << r.err;
    return std::nullopt;
  }
  png = data.Read("shot.png");
  return engine::DecodeImage(png);
}

class Look : public testing::TestWithParam<Shot> {};

TEST_P(Look, TheScreenLooksLikeItsReference) {
  const Shot& shot = GetParam();
  TempDir data;
  std::string png;
  bool skipped = false;
  auto image = Take(shot, data, png, skipped);
  if (skipped) GTEST_SKIP() << "no window here";
  ASSERT_TRUE(image) << "no PNG";
  const std::string reference = std::string("tests/content/look/") + shot.name + ".png";
  if (std::getenv("UPDATE_REFERENCE_IMAGES")) {
    std::ofstream(reference, std::ios::binary) << png;
    GTEST_SKIP() << "wrote " << reference;
  }
  std::ifstream in(reference, std::ios::binary);
  ASSERT_TRUE(in) << "no " << reference << ": run with UPDATE_REFERENCE_IMAGES=1";
  auto expected = engine::DecodeImage(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_TRUE(expected);
  ASSERT_EQ(expected->width, image->width);
  ASSERT_EQ(expected->height, image->height);
  long differing = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      if (Difference(image->At(x, y), expected->At(x, y)) > 48) ++differing;
  EXPECT_LT(differing, static_cast<long>(image->width) * image->height / 33)
      << differing << " pixels of " << shot.name << " differ from " << reference;
}

INSTANTIATE_TEST_SUITE_P(ShippedGame, Look, testing::ValuesIn(kShots), [](const auto& p) {
  std::string name = p.param.name;
  std::replace(name.begin(), name.end(), '-', '_');  // test names are identifiers
  return name;
});

// What a player sees in a running level: the runner's shadow on the track
// and props beside it.
TEST(LookOfALevel, TheRunnerCastsAShadowAndPropsStandBesideTheCourse) {
  TempDir data;
  std::string png;
  bool skipped = false;
  auto image = Take(kShots[1], data, png, skipped);
  if (skipped) GTEST_SKIP() << "no window here";
  ASSERT_TRUE(image);
  // The runner stands about (270, 560) of 540 x 960; its shadow falls on the
  // track beside its feet, darker than the track around it.
  auto luminance = [](Rgba8 p) { return (p.r * 3 + p.g * 6 + p.b) / 10; };
  int darkest = 255, track = 0, trackSamples = 0;
  for (int y = 560; y < 640; y += 2)
    for (int x = 140; x < 400; x += 2) {
      const Rgba8 p = image->At(x, y);
      const bool blue = p.b > p.r + 40;  // the runner's shirt and trousers
      if (!blue) darkest = std::min(darkest, luminance(p));
    }
  for (int x = 60; x < 480; x += 4) {
    track += luminance(image->At(x, 800));
    ++trackSamples;
  }
  EXPECT_LT(darkest, track / trackSamples - 50) << "no shadow near the runner's feet";
  // Props: leafy green and bark brown above the horizon of the ground's edge,
  // where only props stand.
  int leaves = 0;
  for (int y = 120; y < 320; ++y)
    for (int x = 0; x < image->width; ++x) {
      const Rgba8 p = image->At(x, y);
      if (p.g > p.r + 40 && p.g > p.b + 20 && p.g < 200) ++leaves;
    }
  EXPECT_GT(leaves, 400) << "no props beside the course";
}

}  // namespace
