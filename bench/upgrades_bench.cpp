// Buying the next level of an upgrade track (UpgradeSystem<int>::Upgrade with
// a currency IntVariable and a save SimpleEvent) against the plain variable
// writes a purchase makes: the currency's SetValue and the track's level write
// with its notification. Currency, track and save each have one listener
// whose handler the compiler may not inline. The table is long (kLevels
// levels of price 1), so that buying goes on for kLevels - 1 iterations; at
// the top the level goes back to 0 without notification, outside the timed
// part. Tracing is off, as in a release game.
#include <climits>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "framework/core/events.h"
#include "framework/variables/typed_variables.h"
#include "game/upgrades/upgrade_track.h"
#include "platform/core/callback_list.h"
#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"

namespace {

using engine::Callback;
using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;
using mirn_project_base::mirn_game::Scripts::Upgrades::IntUpgradeSystem;
using mirn_project_base::mirn_game::Scripts::Upgrades::RegisterUpgradeTypes;

constexpr int kLevels = 4096;
constexpr int kStartCurrency = INT_MAX / 2;

class Listener : public engine::Object {
 public:
  [[gnu::noinline]] void OnChange() { ++calls; }
  int64_t calls = 0;
};

// A currency, a save event, a track of kLevels levels (value i, price 1 from
// level 1) and one listener on each.
struct Purchase {
  Purchase() {
    RegisterUpgradeTypes(engine::TypeRegistry::Global());
    engine::Trace::SetSink(nullptr);
    currency.SetValEventless(kStartCurrency);
    engine::Json levels = engine::Json::array();
    for (int i = 0; i < kLevels; ++i) levels.push_back({{"value", i}, {"price", i == 0 ? 0 : 1}});
    struct Refs : engine::ReadContext {
      Purchase* p = nullptr;
      engine::Object* ResolveReference(const engine::Json& j, const engine::TypeInfo&) override {
        return j == "Coins" ? static_cast<engine::Object*>(&p->currency) : &p->save;
      }
    } refs;
    refs.p = this;
    engine::TypeRegistry::Global().Find<IntUpgradeSystem>()->ReadFields(
        &track, {{"_currencyVariable", "Coins"}, {"_onSave", "Save"}, {"_upgradeValues", levels}},
        refs);
    currency.onValueChanged.Add(Callback<>::Bind<&Listener::OnChange>(&currencyListener));
    track.onValueChanged.Add(Callback<>::Bind<&Listener::OnChange>(&trackListener));
    save.Subscribe(Callback<>::Bind<&Listener::OnChange>(&saveListener));
  }
  // Back to level 0 and the starting currency, notifying nobody.
  void Restart() {
    track.SetCurrentLevelIndex(0);
    currency.SetValEventless(kStartCurrency);
  }

  Listener currencyListener, trackListener, saveListener;
  IntVariable currency;
  SimpleEvent save;
  IntUpgradeSystem track;
};

// Every listener ran once per purchase, and the currency paid for each.
void ExpectPurchases(benchmark::State& state, const Purchase& p, bool saves) {
  const auto n = static_cast<int64_t>(state.iterations());
  if (p.currencyListener.calls != n || p.trackListener.calls != n ||
      p.saveListener.calls != (saves ? n : 0))
    state.SkipWithError("listeners ran a wrong number of times");
  const int64_t paid = kStartCurrency - p.currency.Value();
  const int64_t sinceRestart = n % (kLevels - 1);
  if (paid != (sinceRestart == 0 && n > 0 ? kLevels - 1 : sinceRestart))
    state.SkipWithError("the currency paid a wrong amount");
}

void BM_UpgradePurchase_Ours(benchmark::State& state) {
  Purchase p;
  benchmark::DoNotOptimize(p);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    if (p.track.MaxLevelReached()) {
      state.PauseTiming();
      p.Restart();
      state.ResumeTiming();
    }
    p.track.Upgrade();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectPurchases(state, p, true);
}
BENCHMARK(BM_UpgradePurchase_Ours);

// The writes alone: the currency's SetValue with the price read from the
// table, then the track's level write and its notification.
void BM_UpgradePurchase_VariableWrites(benchmark::State& state) {
  Purchase p;
  std::vector<int> prices(kLevels, 1);
  prices[0] = 0;
  benchmark::DoNotOptimize(p);
  benchmark::DoNotOptimize(prices.data());
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    if (p.track.CurrentLevelIndex() >= kLevels - 1) {
      state.PauseTiming();
      p.Restart();
      state.ResumeTiming();
    }
    const int next = p.track.CurrentLevelIndex() + 1;
    p.currency.SetValue(p.currency.Value() - prices[static_cast<size_t>(next)]);
    p.track.SetCurrentLevelIndex(next);
    p.track.onValueChanged.Fire();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectPurchases(state, p, false);
}
BENCHMARK(BM_UpgradePurchase_VariableWrites);

}  // namespace
