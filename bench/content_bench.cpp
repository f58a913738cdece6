// Loading content files of many small objects: one file of 40,000 and one of
// 160,000 IntVariable assets, read, created and given their fields by the
// content loader. Loading is linear in the number of objects, so the larger
// file takes about four times as long. The counter tree_bytes_per_entry is
// the memory one entry's parsed tree takes.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/variables/typed_variables.h"
#include "framework/variables/variable_types.h"
#include "platform/assets/content_json.h"
#include "platform/assets/content_loader.h"
#include "platform/physics/physics_types.h"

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
  engine::ContentDocument tree;
  if (engine::ParseContentJson(files.front().text, tree, engine::ContentLoader::kMaxDepth))
    state.SkipWithError("the file could not be parsed");
  state.counters["tree_bytes_per_entry"] = static_cast<double>(tree.arena().used()) / count;
}

void BM_ContentLoad40k(benchmark::State& state) {
  LoadVariables(state, 40000);
}
void BM_ContentLoad160k(benchmark::State& state) {
  LoadVariables(state, 160000);
}

BENCHMARK(BM_ContentLoad40k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContentLoad160k)->Unit(benchmark::kMillisecond);

// A level built from a base and overrides against the same level written out
// flat: 200 levels of a course of 12 entities, each either a whole copy with
// its own values or {"basedOn": "Base"} with four overrides.
namespace composition {

constexpr int kLevels = 200;

std::string Course(const std::string& root, float width) {
  std::string text = R"({"name": ")" + root + R"(", "children": [)";
  for (int i = 0; i < 12; ++i) {
    if (i) text += ", ";
    text += R"({"name": "Part)" + std::to_string(i) +
            R"(", "transform": {"localPosition": {"x": 0, "y": 0, "z": )" + std::to_string(i * 2) +
            R"(}}, "components": [{"type": "BoxCollider", "size": {"x": )" + std::to_string(width) +
            R"(, "y": 1, "z": 1}}]})";
  }
  return text + "]}";
}

std::vector<engine::ContentFile> Levels(bool composed) {
  std::string text = R"({"templates": [)" + Course("Base", 1.0f);
  for (int i = 0; i < kLevels; ++i) {
    const std::string name = "Level" + std::to_string(i);
    const float width = 1.0f + 0.01f * static_cast<float>(i);
    text += ",\n";
    if (!composed) {
      std::string flat = Course(name, 1.0f);
      // The four values the composed level overrides, written in place.
      for (int part : {0, 3, 6, 9}) {
        const std::string from = R"("name": "Part)" + std::to_string(part) + R"(", )";
        size_t at = flat.find(R"("x": )", flat.find(R"("size")", flat.find(from)));
        flat.replace(at, flat.find(',', at) - at, R"("x": )" + std::to_string(width));
      }
      text += flat;
      continue;
    }
    text += R"({"name": ")" + name + R"(", "basedOn": "Base", "overrides": [)";
    for (int part : {0, 3, 6, 9})
      text += std::string(part ? ", " : "") + R"({"path": "Part)" + std::to_string(part) +
              R"(", "component": "BoxCollider", "field": "size", "value": {"x": )" +
              std::to_string(width) + R"(, "y": 1, "z": 1}})";
    text += "]}";
  }
  return {{"levels.json", text + "]}\n"}};
}

}  // namespace composition

void LoadLevels(benchmark::State& state, bool composed) {
  auto& registry = engine::TypeRegistry::Global();
  engine::RegisterAssetTypes(registry);
  engine::RegisterPhysicsTypes(registry);
  const auto files = composition::Levels(composed);
  size_t loaded = 0;
  for (auto _ : state) {
    engine::AssetDatabase db;
    engine::ContentLoader loader(db);
    loader.Load(files);
    loaded = db.all().size();
    benchmark::DoNotOptimize(loaded);
  }
  if (loaded != composition::kLevels + 1) state.SkipWithError("not every level was loaded");
  state.counters["bytes"] = static_cast<double>(files.front().text.size());
}

void BM_ContentLevelsComposed(benchmark::State& state) {
  LoadLevels(state, true);
}
void BM_ContentLevelsFlat(benchmark::State& state) {
  LoadLevels(state, false);
}

BENCHMARK(BM_ContentLevelsComposed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContentLevelsFlat)->Unit(benchmark::kMillisecond);

}  // namespace
