// Shaping one menu line with the installed fonts (HarfBuzz and FriBidi when
// built with them): a line seen before (every frame draws the same texts, so
// the shaper's cache answers) against a line never seen (bidi levels, font
// runs and HarfBuzz each time). Latin, Arabic and Chinese lines.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/render/font_face.h"
#include "platform/render/font_set.h"
#include "platform/render/text_shaper.h"

namespace {

using engine::FontFace;
using engine::FontSet;
using engine::TextShaper;

std::shared_ptr<FontSet> Fonts() {
  std::string error;
  auto face = FontFace::Load(FontFace::FindFile(FontFace::kDefaultFamily, error), error);
  return face ? std::make_shared<FontSet>(face) : nullptr;
}

const std::u32string kLines[] = {
    U"Reduced motion", U"\u062A\u0642\u0644\u064A\u0644 \u0627\u0644\u062D\u0631\u0643\u0629",
    U"\u51CF\u5C11\u52A8\u6001\u6548\u679C"};

void BM_ShapeMenuLine_Seen(benchmark::State& state) {
  auto fonts = Fonts();
  if (!fonts) return state.SkipWithError("no font");
  TextShaper shaper(fonts);
  const std::u32string& line = kLines[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(shaper.Shape(line, 52));
}
BENCHMARK(BM_ShapeMenuLine_Seen)->Arg(0)->Arg(1)->Arg(2);

void BM_ShapeMenuLine_New(benchmark::State& state) {
  auto fonts = Fonts();
  if (!fonts) return state.SkipWithError("no font");
  TextShaper shaper(fonts);
  std::u32string line = kLines[state.range(0)];
  line += U" 0000";
  unsigned n = 0;
  for (auto _ : state) {
    // A different number each time: never in the cache.
    unsigned v = ++n;
    for (size_t i = line.size() - 4; i < line.size(); ++i, v /= 10) line[i] = U'0' + v % 10;
    benchmark::DoNotOptimize(shaper.Shape(line, 52));
  }
}
BENCHMARK(BM_ShapeMenuLine_New)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
