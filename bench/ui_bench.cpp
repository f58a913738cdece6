// Opening and closing a screen with 50 animateables (a Scale transition: the
// content slides, scales and fades, and each animateable pops in 0.025 s after
// the one before), 100 times per iteration. No peer and no goal: the rows
// report our cost per open + close, once for the calls alone and once with
// every frame the transitions take.
#include <string>

#include <benchmark/benchmark.h>

#include "framework/ui/ui_behaviour.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "framework/ui/ui_types.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"

namespace {

using namespace MIRN::Systems::UI;
constexpr int kAnimateables = 50;
constexpr int kRounds = 100;  // open + close pairs per iteration

std::string ScreenContent(float seconds) {
  std::string items;
  for (int i = 0; i < kAnimateables; ++i)
    items += std::string(i ? "," : "") + R"({"name": "Item)" + std::to_string(i) +
             R"(", "transformType": "RectTransform", "components": [{"type": "UIAnimateable"}]})";
  return R"({"assets": [{"type": "UISystem", "name": "UI"},
      {"type": "UIState", "name": "Show", "_system": "UI"},
      {"type": "UIState", "name": "Hide", "_system": "UI"}],
    "scene": [{"name": "Canvas", "transformType": "RectTransform", "components": [{"type": "Canvas"}],
      "children": [{"name": "Screen", "transformType": "RectTransform",
        "transform": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1}, "sizeDelta": {"x": 0, "y": 0}},
        "components": [{"type": "UIBehaviour", "uiSystem": "UI", "activeStates": ["Show"],
                        "transition": "Scale", "time": )" +
         std::to_string(seconds) + R"(}],
        "children": [{"name": "Content", "transformType": "RectTransform", "children": [)" +
         items + "]}]}]}]}";
}

// The canvas, its states and the engine that runs it, set up once per benchmark.
struct ScreenBench {
  explicit ScreenBench(float seconds) {
    engine::Console::SetSinks({});
    RegisterUiFrameworkTypes(engine::TypeRegistry::Global());
    loader.Load({{"bench.json", ScreenContent(seconds)}});
    assets.EnableAll();
    loader.InstantiateScene(engine.scene());
    show = assets.Find<UIState>("Show");
    hide = assets.Find<UIState>("Hide");
    screen = engine.scene().FindEntity("Screen")->GetComponent<UIBehaviour>();
    engine.Tick();
  }
  ~ScreenBench() { engine::Console::ResetSinks(); }

  // Frames until every tween and the delayed alpha reset have run.
  void Settle() {
    for (int guard = 0; guard < 1000 && (engine.tweens().activeCount() > 0 ||
                                         engine.scheduler().runningCount() > 0);
         ++guard)
      engine.Tick();
  }
  void Report(benchmark::State& state) {
    if (screen->IsOpen() || engine.tweens().activeCount() != 0)
      state.SkipWithError("the transitions did not finish");
    state.counters["per_open_close"] = benchmark::Counter(
        kRounds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }

  engine::Engine engine;
  engine::AssetDatabase assets;
  engine::ContentLoader loader{assets};
  UIState* show;
  UIState* hide;
  UIBehaviour* screen;
};

// The two state changes alone: what opening and closing cost inside the frame
// that asks for them (decision, 53 tweens started, add-ons told). The frames
// that then run the transition are not timed.
void BM_UiScreenOpenClose50_Calls(benchmark::State& state) {
  ScreenBench bench(0.5f);
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      bench.show->Activate();
      state.PauseTiming();
      bench.Settle();
      state.ResumeTiming();
      bench.hide->Activate();
      state.PauseTiming();
      bench.Settle();
      state.ResumeTiming();
    }
    benchmark::ClobberMemory();
  }
  bench.Report(state);
}
BENCHMARK(BM_UiScreenOpenClose50_Calls)->Unit(benchmark::kMicrosecond);

// The whole of each open and close: the calls and every frame of the 0.5 s
// transitions and the staggered pop-ins (about 100 frames per pair).
void BM_UiScreenOpenClose50_Animated(benchmark::State& state) {
  ScreenBench bench(0.5f);
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      bench.show->Activate();
      bench.Settle();
      bench.hide->Activate();
      bench.Settle();
    }
    benchmark::ClobberMemory();
  }
  bench.Report(state);
}
BENCHMARK(BM_UiScreenOpenClose50_Animated)->Unit(benchmark::kMillisecond);

}  // namespace
