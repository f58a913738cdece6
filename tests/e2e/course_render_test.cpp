// The runner draws the render test course (tests/content/course: a lit
// track, walls, a capsule runner, a finish arch with sparkles, a crate, a
// camera rig) in a window under SDL's offscreen driver, and its screenshot
// is checked against the stored reference with a tolerance. To write a new
// reference after an intended change of the look, run this test with
// UPDATE_REFERENCE_IMAGES=1 (see tests/content/course/README.md).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/render/pixel_image.h"
#include "tests/e2e/run_runner.h"

namespace {

using engine::Rgba8;
using testing_support::RunResult;
using testing_support::RunRunner;
using testing_support::TempDir;

constexpr const char* kCourse = "tests/content/course";
constexpr const char* kReference = "tests/content/course/reference.png";

using testing_support::FellBackToHeadless;
using testing_support::RunWindowed;

bool IsGround(Rgba8 p) {
  return p.g > p.r + 30 && p.g > p.b + 30;
}
bool IsRunnerOrange(Rgba8 p) {
  return p.r > 120 && p.r > p.g + 60 && p.g > p.b + 20;
}
int Difference(Rgba8 a, Rgba8 b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST(CourseRender, TheTestCourseLooksLikeItsReferenceScreenshot) {
  TempDir data;
  // 45 frames: the sparkles are under way (when the engine steps particles).
  auto r =
      RunWindowed({"--no-shipped-content", "--content", kCourse, "--frames", "45", "--seed", "7",
                   "--screenshot", data.File("course.png"), "--data-dir", data.File("save")});
  if (FellBackToHeadless(r)) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string png = data.Read("course.png");
  auto shot = engine::DecodeImage(png);
  ASSERT_TRUE(shot) << "not a PNG";
  ASSERT_EQ(shot->width, 540);
  ASSERT_EQ(shot->height, 960);

  if (std::getenv("UPDATE_REFERENCE_IMAGES")) {
    std::ofstream(kReference, std::ios::binary) << png;
    GTEST_SKIP() << "wrote " << kReference;
  }

  // Not blank: many colours.
  std::set<uint32_t> colours;
  for (int y = 0; y < shot->height; y += 4)
    for (int x = 0; x < shot->width; x += 4) {
      Rgba8 p = shot->At(x, y);
      colours.insert(p.r << 16 | p.g << 8 | p.b);
    }
  EXPECT_GT(colours.size(), 50u);

  // The lower half is the green track, but for the runner standing on it.
  int samples = 0, ground = 0;
  for (int y = shot->height / 2; y < shot->height; y += 4)
    for (int x = 0; x < shot->width; x += 4, ++samples)
      if (IsGround(shot->At(x, y))) ++ground;
  EXPECT_GT(ground, samples * 3 / 4) << ground << " of " << samples;
  EXPECT_TRUE(IsGround(shot->At(270, 900))) << "in front of the runner";

  // The runner: the camera is 4 up and 7 behind it, looking 15 degrees
  // down, so its body (1 up) is drawn around (270, 590), 160 wide.
  long orange = 0, sumX = 0, sumY = 0, inBox = 0;
  for (int y = 0; y < shot->height; ++y)
    for (int x = 0; x < shot->width; ++x)
      if (IsRunnerOrange(shot->At(x, y))) {
        ++orange;
        sumX += x;
        sumY += y;
        if (x >= 180 && x < 360 && y >= 450 && y < 720) ++inBox;
      }
  ASSERT_GT(orange, 10000);
  EXPECT_NEAR(static_cast<double>(sumX) / orange, 270, 20);
  EXPECT_NEAR(static_cast<double>(sumY) / orange, 590, 25);
  EXPECT_GT(inBox, orange * 95 / 100) << "the runner is where the rig puts it";

  // Against the reference: at most 2% of the pixels differ noticeably (the
  // sparkles move with the seed and the driver may round differently).
  std::ifstream in(kReference, std::ios::binary);
  ASSERT_TRUE(in) << "no " << kReference << ": run with UPDATE_REFERENCE_IMAGES=1";
  auto reference = engine::DecodeImage(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_TRUE(reference);
  ASSERT_EQ(reference->width, shot->width);
  ASSERT_EQ(reference->height, shot->height);
  long differing = 0;
  for (int y = 0; y < shot->height; ++y)
    for (int x = 0; x < shot->width; ++x)
      if (Difference(shot->At(x, y), reference->At(x, y)) > 48) ++differing;
  EXPECT_LT(differing, static_cast<long>(shot->width) * shot->height / 50)
      << differing << " pixels differ from the reference";
}

TEST(CourseRender, TheCrateFallsOntoTheTrackThroughRealContacts) {
  TempDir data;
  auto r = RunRunner({"--no-shipped-content", "--content", kCourse, "--headless", "--frames", "90",
                      "--trace", "--data-dir", data.File("save")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The landing zone's trigger saw the crate once, and nothing went wrong.
  EXPECT_EQ(r.err.find("event CrateLanded"), r.err.rfind("event CrateLanded")) << r.err;
  EXPECT_NE(r.err.find("event CrateLanded"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("exception"), std::string::npos) << r.out;
}

}  // namespace
