// Saving and loading the save file of 1,000 variables (500 IntVariable and
// 500 FloatVariable), ours against plain nlohmann-json code that builds and
// dumps the same file (an object of names mapping to the dumped inner object
// of defaultValue and val) and parses it and reads every value back.
//
// Both sides do the same work per variable: ours also writes its "Added
// data" console line (to a console without sinks, as nothing reads it here)
// and fires each variable's (empty) listener list, as the game does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/support/alloc_counter.h"
#include "framework/core/events.h"
#include "framework/storage/storage_types.h"
#include "framework/storage/stored_game_data.h"
#include "framework/variables/typed_variables.h"
#include "platform/assets/asset_database.h"
#include "platform/core/console.h"

namespace {

using namespace MIRN::Systems::Core::ReactiveVariables;
constexpr int kVariables = 1000;

// The saved variables, shared by every benchmark of this file.
struct Progress {
  Progress() {
    MIRN::Systems::Storage::RegisterStorageTypes(engine::TypeRegistry::Global());
    for (int i = 0; i < kVariables; ++i) {
      const std::string name = "Variable" + std::to_string(i);
      if (i % 2 == 0) {
        auto* v = db.Create<IntVariable>(name);
        v->defaultValue = i;
        v->SetValEventless(i * 37 - 5000);
        ints.push_back(v);
        data.dataVariables().push_back(v);
      } else {
        auto* v = db.Create<FloatVariable>(name);
        v->defaultValue = 1.5f;
        v->SetValEventless(static_cast<float>(i) * 0.1f);
        floats.push_back(v);
        data.dataVariables().push_back(v);
      }
    }
  }

  engine::AssetDatabase db;
  StoredGameData data;
  std::vector<IntVariable*> ints;
  std::vector<FloatVariable*> floats;
};

Progress& Shared() {
  static Progress progress;
  return progress;
}

// Silences the console for the scope of a benchmark.
struct QuietConsole {
  QuietConsole() { engine::Console::SetSinks({}); }
  ~QuietConsole() { engine::Console::ResetSinks(); }
};

std::string NlohmannSave(const Progress& p) {
  nlohmann::json root = nlohmann::json::object();
  for (auto& ref : p.data.dataVariables()) {
    nlohmann::json inner = nlohmann::json::object();
    if (auto* i = dynamic_cast<IntVariable*>(ref.get())) {
      inner["defaultValue"] = i->defaultValue;
      inner["val"] = i->Value();
    } else {
      auto* f = static_cast<FloatVariable*>(ref.get());
      inner["defaultValue"] = f->defaultValue;
      inner["val"] = f->Value();
    }
    root.emplace(ref->name(), inner.dump(-1, ' ', true));
  }
  return root.dump(-1, ' ', true);
}

void NlohmannLoad(Progress& p, const std::string& text) {
  nlohmann::json root = nlohmann::json::parse(text);
  for (auto& ref : p.data.dataVariables()) {
    auto it = root.find(ref->name());
    if (it == root.end() || !it->is_string()) continue;
    nlohmann::json inner = nlohmann::json::parse(it->get_ref<const std::string&>());
    if (auto* i = dynamic_cast<IntVariable*>(ref.get())) {
      i->defaultValue = inner.at("defaultValue").get<int>();
      i->SetValEventless(inner.at("val").get<int>());
    } else {
      auto* f = static_cast<FloatVariable*>(ref.get());
      f->defaultValue = inner.at("defaultValue").get<float>();
      f->SetValEventless(inner.at("val").get<float>());
    }
    MIRN::Systems::Utility::CallbackExtensions::Fire(ref->onValueChanged);
  }
}

void BM_StorageSave1000_Ours(benchmark::State& state) {
  Progress& p = Shared();
  QuietConsole quiet;
  benchmark::DoNotOptimize(p.data.Save());  // warm the reused buffers
  bench::AllocationProbe probe;
  for (auto _ : state) {
    std::string text = p.data.Save();
    p.data.AnnounceSaved();
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
  probe.Report(state);
}
BENCHMARK(BM_StorageSave1000_Ours);

void BM_StorageSave1000_Nlohmann(benchmark::State& state) {
  Progress& p = Shared();
  for (auto _ : state) {
    std::string text = NlohmannSave(p);
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StorageSave1000_Nlohmann);

void BM_StorageLoad1000_Ours(benchmark::State& state) {
  Progress& p = Shared();
  QuietConsole quiet;
  const std::string text = p.data.Save();
  p.data.Load(text);
  for (auto _ : state) {
    p.data.Load(text);
    benchmark::ClobberMemory();
  }
  if (p.ints.back()->Value() != (kVariables - 2) * 37 - 5000) state.SkipWithError("load lost data");
}
BENCHMARK(BM_StorageLoad1000_Ours);

void BM_StorageLoad1000_Nlohmann(benchmark::State& state) {
  Progress& p = Shared();
  const std::string text = NlohmannSave(p);
  for (auto _ : state) {
    NlohmannLoad(p, text);
    benchmark::ClobberMemory();
  }
  if (p.ints.back()->Value() != (kVariables - 2) * 37 - 5000) state.SkipWithError("load lost data");
}
BENCHMARK(BM_StorageLoad1000_Nlohmann);

}  // namespace
