// Loading content files of many small objects: one file of 40,000 and one of
// 160,000 IntVariable assets, read, created and given their fields by the
// content loader. Loading is linear in the number of objects, so the larger
// file takes about four times as long.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/variables/typed_variables.h"
#include "framework/variables/variable_types.h"
#include "platform/assets/content_loader.h"

namespace {

std::vector<engine::ContentFile> VariablesFile(int count) {
  std::string text = "{\"assets\": [\n";
  for (int i = 0; i < count; ++i) {
    if (i) text += ",\n";
    text += R"(  {"type": "IntVariable", "name": "Variable)" + std::to_string(i) +
            R"(", "defaultValue": )" + std::to_string(i) + R"(, "val": )" + std::to_string(i * 3) +
            "}";
  }
  return {{"variables.json", text + "\n]}\n"}};
}

void LoadVariables(benchmark::State& state, int count) {
  auto& registry = engine::TypeRegistry::Global();
  engine::RegisterAssetTypes(registry);
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(registry);
  const auto files = VariablesFile(count);
  size_t loaded = 0;
  for (auto _ : state) {
    engine::AssetDatabase db;
    engine::ContentLoader loader(db);
    loader.Load(files);
    loaded = db.all().size();
    benchmark::DoNotOptimize(loaded);
  }
  if (loaded != static_cast<size_t>(count)) state.SkipWithError("not every variable was loaded");
  state.counters["bytes"] = static_cast<double>(files.front().text.size());
}

void BM_ContentLoad40k(benchmark::State& state) {
  LoadVariables(state, 40000);
}
void BM_ContentLoad160k(benchmark::State& state) {
  LoadVariables(state, 160000);
}

BENCHMARK(BM_ContentLoad40k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContentLoad160k)->Unit(benchmark::kMillisecond);

}  // namespace
