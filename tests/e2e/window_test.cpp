// The runner with a window: SDL's offscreen driver (the tests' environment)
// gives one without an X server. Screenshots of the shipped UI, the fallback
// to headless runs without a display, and the refusals around --screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/render/pixel_image.h"
#include "tests/e2e/run_runner.h"

namespace {

using testing_support::EnvChanges;
using testing_support::RunResult;
using testing_support::RunRunner;
using testing_support::TempDir;

using testing_support::FellBackToHeadless;
using testing_support::RunWindowed;

// The pixel at a point of the 1080 x 1920 reference screen (top-left origin).
engine::Rgba8 AtReference(const engine::PixelImage& shot, int x, int y) {
  // Multiplied before dividing, since 540 / 1080 is 0 in integers. In a 540 x 960 shot, (540,
  // 1090) becomes (270, 545).
  return shot.At(x * shot.width / 1080, y * shot.height / 1920);
}

TEST(Window, WithoutADisplayItSaysOnceThatItRunsHeadlessAndPlaysTheSameFrames) {
  // Two ways to have no display: a driver SDL does not have, and no driver or display named at
  // all. nullopt unsets a variable, which drops the offscreen driver of the tests' environment.
  const EnvChanges cases[] = {
      {{"SDL_VIDEODRIVER", "no-such-driver"}},
      {{"SDL_VIDEODRIVER", std::nullopt},
       {"DISPLAY", std::nullopt},
       {"WAYLAND_DISPLAY", std::nullopt}},
  };
  for (const EnvChanges& env : cases) {
    TempDir data;
    auto r = RunRunner({"--frames", "3", "--data-dir", data.path()}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.errLines().size(), 1u) << r.err;
    EXPECT_TRUE(r.err.starts_with("runner: no window (")) << r.err;
    EXPECT_TRUE(FellBackToHeadless(r)) << r.err;
    // back() below needs at least one line, hence ASSERT.
    ASSERT_FALSE(r.outLines().empty());
    EXPECT_EQ(r.outLines().back(), ": Quit event invoked");
  }
}

TEST(Window, AScreenshotNeedsAWindowThatCanBeOpened) {
  TempDir data;
  // The same driver name as in the test above, but a requested screenshot turns the fallback into
  // a refusal with status 2.
  auto r = RunRunner(
      {"--frames", "3", "--screenshot", data.File("shot.png"), "--data-dir", data.File("save")},
      {{"SDL_VIDEODRIVER", "no-such-driver"}});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("runner: --screenshot needs a window, and none could be opened"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "") << "nothing ran";
  EXPECT_FALSE(std::filesystem::exists(data.File("shot.png")));
}

TEST(Window, TheScreenshotIsAPngOfTheWindowsLastFrame) {
  TempDir data;
  auto r = RunWindowed(
      {"--frames", "5", "--screenshot", data.File("out.png"), "--data-dir", data.File("save")});
  // Where no window can be opened the fallback is correct, so the test is skipped, not failed.
  if (FellBackToHeadless(r)) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.outLines().back(), ": Quit event invoked");
  auto shot = engine::DecodeImage(data.Read("out.png"));
  ASSERT_TRUE(shot) << "not a PNG";
  // Half the 1080 x 1920 reference on each side.
  EXPECT_EQ(shot->width, 540);
  EXPECT_EQ(shot->height, 960);
  std::set<uint32_t> colours;
  // One pixel in four both ways gives 135 x 240 samples, enough to tell a drawn frame from a blank
  // one.
  for (int y = 0; y < shot->height; y += 4)
    for (int x = 0; x < shot->width; x += 4) {
      engine::Rgba8 p = shot->At(x, y);
      // Packs the colour into one number for the set: (1, 2, 3) becomes 0x010203.
      colours.insert(p.r << 16 | p.g << 8 | p.b);
    }
  EXPECT_GT(colours.size(), 4u);
}

TEST(Window, TheLevelIsDrawnUnderTheGameplayScreen) {
  TempDir data;
  // Past the screen's 0.35 s fade-in.
  auto r = RunWindowed(
      {"--frames", "30", "--screenshot", data.File("out.png"), "--data-dir", data.File("save")});
  if (FellBackToHeadless(r)) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto shot = engine::DecodeImage(data.Read("out.png"));
  ASSERT_TRUE(shot) << "not a PNG";
  // The runner's blue shirt in the middle, the beige lane below the prompt,
  // the grey menu button (tapped at 940, 110 in the screens test) top right.
  engine::Rgba8 shirt = AtReference(*shot, 540, 1090);
  engine::Rgba8 lane = AtReference(*shot, 540, 1780);
  engine::Rgba8 menu = AtReference(*shot, 1000, 80);  // clear of the label
  // Margins between channels rather than exact colours, so small changes in shading pass. Red 60,
  // green 90, blue 160 is blue enough (160 > 150); with green 110 it is not (160 > 170 fails).
  EXPECT_GT(shirt.b, std::max(shirt.r, shirt.g) + 60);
  EXPECT_GT(lane.r, 150);
  EXPECT_GT(lane.g, 150);
  EXPECT_LT(lane.b, lane.r - 20);
  // Grey means red and blue nearly equal; the lower bound on red rules out black.
  EXPECT_LT(std::abs(menu.r - menu.b), 30);
  EXPECT_GT(menu.r, 60);
}

TEST(Window, TapsInReferencePixelsHitTheSameButtonsInTheSmallerWindow) {
  TempDir data;
  // (940, 110) in reference pixels is (470, 55) in a 540 x 960 window; taken as window pixels it
  // would lie outside.
  auto r = RunWindowed({"--frames", "12", "--trace", "--data-dir", data.path(), "--tap-at-frame",
                        "10", "940", "110"});
  if (FellBackToHeadless(r)) GTEST_SKIP() << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("[frame 10] ui state Pause"), std::string::npos) << r.err;
}

TEST(Window, AScreenshotThatCannotBeWrittenFailsWithStatusOne) {
  TempDir data;
  // A folder already holds the screenshot's name, so the file cannot be created. Status 1 marks a
  // failure of an accepted run; refused options give 2.
  std::filesystem::create_directory(data.File("taken"));
  auto r = RunWindowed(
      {"--frames", "2", "--screenshot", data.File("taken"), "--data-dir", data.File("save")});
  if (FellBackToHeadless(r)) GTEST_SKIP() << r.err;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("runner: --screenshot: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(data.File("taken")), std::string::npos) << r.err;
}

}  // namespace

// The three reference shapes, portrait and landscape: the frame is drawn at
// the window's size, with the HUD along its top edge in each (the pause
// button's grey in the top right corner, where the sky would be without it).
TEST(Window, TheHudFramesPortraitAndLandscapeWindows) {
  TempDir data;
  for (auto [w, h] : {std::pair{540, 960}, std::pair{960, 540}, std::pair{1280, 720}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    auto r = RunWindowed({"--frames", "40", "--window-size", size, "--screenshot",
                          data.File(size + ".png"), "--data-dir", data.File("save")});
    if (FellBackToHeadless(r)) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto shot = engine::DecodeImage(data.Read(size + ".png"));
    ASSERT_TRUE(shot) << size;
    EXPECT_EQ(shot->width, w);
    EXPECT_EQ(shot->height, h);
    // One canvas unit is this many pixels: the shorter side is 1080 units.
    const float unit = std::min(w, h) / 1080.0f;
    const engine::Rgba8 pause =
        shot->At(w - static_cast<int>(230 * unit), static_cast<int>(60 * unit));
    const engine::Rgba8 sky =
        shot->At(w / 2 + static_cast<int>(200 * unit), static_cast<int>(20 * unit));
    EXPECT_GT(std::abs(pause.b - sky.b) + std::abs(pause.r - sky.r), 60) << size;
    const engine::Rgba8 coins = shot->At(static_cast<int>(60 * unit), static_cast<int>(60 * unit));
    EXPECT_GT(std::abs(coins.b - sky.b) + std::abs(coins.r - sky.r), 40) << size;
  }
}

namespace {

// The first pixel from (x, y), stepping by (dx, dy), whose colour is within
// a few steps of `colour`: its x when stepping across, its y when down;
// -1 when none is.
int FirstLike(const engine::PixelImage& shot, engine::Rgba8 colour, int x, int y, int dx, int dy) {
  for (; x >= 0 && y >= 0 && x < shot.width && y < shot.height; x += dx, y += dy) {
    const engine::Rgba8 p = shot.At(x, y);
    if (std::abs(p.r - colour.r) <= 12 && std::abs(p.g - colour.g) <= 12 &&
        std::abs(p.b - colour.b) <= 12)
      return dx ? x : y;
  }
  return -1;
}

struct Insets {
  int left, top, right, bottom;  // window pixels
};

// The first screen's HUD: the outer edges of the coins bar and the pause
// button, found from the window's edges along lines through a plain part of
// each (clear of its label), which the safe area's insets move.
struct Hud {
  int coinsTop, coinsLeft, pauseTop, pauseRight;
  engine::Rgba8 coins, pause;  // their colours where the lines cross them
};

Hud HudIn(const engine::PixelImage& shot, Insets in, std::optional<Hud> colours = std::nullopt) {
  const float unit = std::min(shot.width, shot.height) / 1080.0f;
  auto at = [&](float units) { return static_cast<int>(units * unit); };
  const int coinsX = in.left + at(60), pauseX = shot.width - 1 - in.right - at(40);
  const int rowY = in.top + at(110);
  Hud hud{};
  hud.coins = colours ? colours->coins : shot.At(coinsX, rowY);
  hud.pause = colours ? colours->pause : shot.At(pauseX, rowY);
  hud.coinsTop = FirstLike(shot, hud.coins, coinsX, 0, 0, 1);
  hud.coinsLeft = FirstLike(shot, hud.coins, 0, rowY, 1, 0);
  hud.pauseTop = FirstLike(shot, hud.pause, pauseX, 0, 0, 1);
  hud.pauseRight = FirstLike(shot, hud.pause, shot.width - 1, rowY, -1, 0);
  return hud;
}

}  // namespace

// A notch (or a system bar) given as the window's safe area: the HUD moves
// inside it by as much as it covers, in portrait (a notch above, a bar
// below) and in landscape (the notch at a side).
TEST(Window, TheHudKeepsInsideTheSafeAreaANotchLeaves) {
  struct Case {
    const char* size;
    Insets insets;
  };
  const Case cases[] = {
      {"540x960", {0, 60, 0, 40}},
      {"960x540", {80, 0, 40, 30}},
  };
  TempDir data;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    auto shoot = [&](const std::string& name, const std::vector<std::string>& extra) {
      // At frame 60 the HUD has popped in and settled.
      std::vector<std::string> args = {"--frames",      "60",
                                       "--seed",        "3",
                                       "--window-size", c.size,
                                       "--data-dir",    data.File(name + "-save"),
                                       "--screenshot",  data.File(name + ".png")};
      args.insert(args.end(), extra.begin(), extra.end());
      return RunWindowed(args);
    };
    const std::string name = c.size;
    auto whole = shoot(name + "-whole", {});
    if (FellBackToHeadless(whole)) GTEST_SKIP() << whole.err;
    const Insets& in = c.insets;
    auto notched =
        shoot(name + "-notch",
              {"--safe-area", std::to_string(in.left) + "," + std::to_string(in.top) + "," +
                                  std::to_string(in.right) + "," + std::to_string(in.bottom)});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_EQ(notched.exitCode, 0) << notched.err;
    auto wholeShot = engine::DecodeImage(data.Read(name + "-whole.png"));
    auto notchedShot = engine::DecodeImage(data.Read(name + "-notch.png"));
    ASSERT_TRUE(wholeShot && notchedShot);
    const Hud before = HudIn(*wholeShot, {});
    const Hud after = HudIn(*notchedShot, in, before);
    ASSERT_GE(before.coinsTop, 0);
    ASSERT_GE(before.pauseRight, 0);
    // Each edge moved by its inset, to the same place within the safe area.
    EXPECT_NEAR(after.coinsTop - before.coinsTop, in.top, 1);
    EXPECT_NEAR(after.pauseTop - before.pauseTop, in.top, 1);
    EXPECT_NEAR(after.coinsLeft - before.coinsLeft, in.left, 1);
    EXPECT_NEAR(before.pauseRight - after.pauseRight, in.right, 1);
  }
}
