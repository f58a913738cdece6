// Languages in the runner: tests/content/languages is a menu whose texts
// name string table keys in English, Arabic and Japanese (which lacks one
// key). Screenshots with --lang are compared with stored references within
// a tolerance (UPDATE_REFERENCE_IMAGES=1 writes new ones, as for the course),
// --check warns on the missing key at its file, line and column, and the
// chosen language is kept with the progress.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/render/pixel_image.h"
#include "tests/e2e/run_runner.h"

namespace {

using engine::Rgba8;
using testing_support::FellBackToHeadless;
using testing_support::RunRunner;
using testing_support::RunWindowed;
using testing_support::TempDir;

constexpr const char* kMenu = "tests/content/languages";

bool IsInk(Rgba8 p) {
  return p.r > 200 && p.g > 200 && p.b > 200;
}

// The leftmost and rightmost ink columns in a band of rows (-1 when none).
std::pair<int, int> InkSpan(const engine::PixelImage& shot, int top, int bottom) {
  int left = -1, right = -1;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (IsInk(shot.At(x, y))) {
        if (left < 0 || x < left) left = x;
        right = std::max(right, x);
      }
  return {left, right};
}

std::optional<engine::PixelImage> Shot(const std::string& language, TempDir& data) {
  auto r = RunWindowed({"--no-shipped-content", "--content", kMenu, "--lang", language, "--frames",
                        "3", "--screenshot", data.File(language + ".png"), "--data-dir",
                        data.File("save-" + language)});
  if (FellBackToHeadless(r)) return std::nullopt;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return engine::DecodeImage(data.Read(language + ".png"));
}

// At most 1% of the pixels differ noticeably from the stored reference.
void ExpectLikeReference(const engine::PixelImage& shot, const std::string& png,
                         const std::string& reference) {
  if (std::getenv("UPDATE_REFERENCE_IMAGES")) {
    std::ofstream(reference, std::ios::binary) << png;
    return;
  }
  std::ifstream in(reference, std::ios::binary);
  ASSERT_TRUE(in) << "no " << reference << ": run with UPDATE_REFERENCE_IMAGES=1";
  auto expected = engine::DecodeImage(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_TRUE(expected);
  ASSERT_EQ(expected->width, shot.width);
  ASSERT_EQ(expected->height, shot.height);
  long differing = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      Rgba8 a = shot.At(x, y), b = expected->At(x, y);
      if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 48)
        ++differing;
    }
  EXPECT_LT(differing, static_cast<long>(shot.width) * shot.height / 100)
      << differing << " pixels differ from " << reference;
}

TEST(Languages, ArabicReadsFromTheRightAndJapaneseDrawsFromAFallbackFont) {
  TempDir data;
  auto english = Shot("en", data);
  if (!english) GTEST_SKIP() << "no window";
  auto arabic = Shot("ar", data);
  auto japanese = Shot("ja", data);
  ASSERT_TRUE(arabic && japanese);
  // The "Sound" row is left-aligned (rows 440 to 495 of the 540 x 960
  // shot, its box from x 45 to 495): English starts at its left, Arabic
  // ends at its right.
  auto [enLeft, enRight] = InkSpan(*english, 440, 495);
  auto [arLeft, arRight] = InkSpan(*arabic, 440, 495);
  ASSERT_GE(enLeft, 0);
  ASSERT_GE(arLeft, 0);
  EXPECT_LT(enLeft, 70);
  EXPECT_LT(enRight, 270);
  EXPECT_GT(arRight, 470);
  EXPECT_GT(arLeft, 270);
  // Japanese has ink where its glyphs are (a font without them would draw
  // the same hollow box for each); the key it lacks shows English.
  auto [jaLeft, jaRight] = InkSpan(*japanese, 440, 495);
  EXPECT_GE(jaLeft, 0);
  EXPECT_GT(jaRight - jaLeft, 80);

  ExpectLikeReference(*arabic, data.Read("ar.png"), std::string(kMenu) + "/reference-ar.png");
  ExpectLikeReference(*japanese, data.Read("ja.png"), std::string(kMenu) + "/reference-ja.png");
  if (std::getenv("UPDATE_REFERENCE_IMAGES")) GTEST_SKIP() << "wrote the references";
}

TEST(Languages, CheckWarnsOnAKeyATableLacksAtItsFileLineAndColumn) {
  auto r = RunRunner({"--check", kMenu});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("runner: warning: strings.json:42:18: the ja table \"Strings_ja\" has no "
                       "\"menu.quit\" (strings.json:20:9); its en text is shown [missing-string]"),
            std::string::npos)
      << r.err;
}

TEST(Languages, TheLanguageIsKeptWithTheProgressAndAnUnknownOneIsRefused) {
  TempDir data;
  auto first =
      RunRunner({"--headless", "--frames", "10", "--lang", "ar", "--data-dir", data.path()});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(data.Read("data.pv").find(R"("Language":"{\"defaultValue\":\"\",\"val\":\"ar\"}")"),
            std::string::npos)
      << data.Read("data.pv");
  auto refused = RunRunner({"--no-shipped-content", "--content", kMenu, "--headless", "--frames",
                            "3", "--lang", "fr", "--data-dir", data.File("menu")});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("--lang: no string table is in \"fr\" (languages: en, ar, ja)"),
            std::string::npos)
      << refused.err;
}

}  // namespace
