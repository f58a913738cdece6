// Saving and loading the save file of 1,000 variables (500 IntVariable and
// 500 FloatVariable), ours against plain nlohmann-json code that builds and
// dumps the same file (an object of names mapping to the dumped inner object
// of defaultValue and val) and parses it and reads every value back, and
// against the floors: a hand-written std::to_chars writer of the very same
// bytes, and simdjson's On-Demand parser reading the same file (each inner
// text parsed again, as it must be) into the variables.
//
// Every load starts from variables that hold other values than the file
// (they are changed before the timed loop), so a load that loses data fails
// its check.
//
// Both sides do the same work per variable: ours also writes its "Added
// data" console line (to a console without sinks, as nothing reads it here)
// and fires each variable's (empty) listener list, as the game does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_map>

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

// The save file's bytes written by hand: names need no escaping here and
// the inner objects' quotes are written escaped.
void AppendShortestFloat(std::string& out, float value) {
  char digits[32];
  auto r = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, r.ptr);
}

std::string ToCharsSave(const Progress& p, size_t capacity) {
  std::string out;
  out.reserve(capacity);
  out.push_back('{');
  char digits[16];
  for (size_t k = 0; k < p.data.dataVariables().size(); ++k) {
    const auto& ref = p.data.dataVariables()[k];
    if (k) out.push_back(',');
    out.push_back('"');
    out.append(ref->name());
    out.append(R"(":"{\"defaultValue\":)");
    if (auto* i = dynamic_cast<IntVariable*>(ref.get())) {
      out.append(digits, std::to_chars(digits, digits + sizeof digits, i->defaultValue).ptr);
      out.append(R"(,\"val\":)");
      out.append(digits, std::to_chars(digits, digits + sizeof digits, i->Value()).ptr);
    } else {
      auto* f = static_cast<FloatVariable*>(ref.get());
      AppendShortestFloat(out, f->defaultValue);
      out.append(R"(,\"val\":)");
      AppendShortestFloat(out, f->Value());
    }
    out.append(R"(}")");
  }
  out.push_back('}');
  return out;
}

// Reads the file with simdjson On-Demand into the variables, firing each
// one's listeners as ours does.
class SimdjsonLoader {
 public:
  explicit SimdjsonLoader(Progress& p) : p_(p) {
    for (size_t k = 0; k < p.data.dataVariables().size(); ++k)
      byName_.emplace(p.data.dataVariables()[k]->name(), k);
  }
  bool Load(const simdjson::padded_string& text) {
    simdjson::ondemand::document doc;
    if (outer_.iterate(text).get(doc)) return false;
    simdjson::ondemand::object root;
    if (doc.get_object().get(root)) return false;
    size_t expected = 0;
    for (auto field : root) {
      std::string_view key, stored;
      if (field.unescaped_key().get(key) || field.value().get_string().get(stored)) return false;
      const auto& list = p_.data.dataVariables();
      size_t k = expected;
      if (k >= list.size() || list[k]->name() != key) {
        auto it = byName_.find(std::string(key));
        if (it == byName_.end()) continue;
        k = it->second;
      }
      expected = k + 1;
      if (!LoadInner(*list[k], stored)) return false;
    }
    return true;
  }

 private:
  bool LoadInner(Variable& variable, std::string_view stored) {
    scratch_.assign(stored);
    scratch_.append(simdjson::SIMDJSON_PADDING, ' ');
    simdjson::ondemand::document inner;
    if (innerParser_
            .iterate(simdjson::padded_string_view(scratch_.data(), stored.size(), scratch_.size()))
            .get(inner))
      return false;
    if (auto* i = dynamic_cast<IntVariable*>(&variable)) {
      int64_t defaultValue, value;
      if (inner["defaultValue"].get_int64().get(defaultValue) ||
          inner["val"].get_int64().get(value))
        return false;
      i->defaultValue = static_cast<int>(defaultValue);
      i->SetValEventless(static_cast<int>(value));
    } else {
      auto* f = static_cast<FloatVariable*>(&variable);
      double defaultValue, value;
      if (inner["defaultValue"].get_double().get(defaultValue) ||
          inner["val"].get_double().get(value))
        return false;
      f->defaultValue = static_cast<float>(defaultValue);
      f->SetValEventless(static_cast<float>(value));
    }
    MIRN::Systems::Utility::CallbackExtensions::Fire(variable.onValueChanged);
    return true;
  }

  Progress& p_;
  simdjson::ondemand::parser outer_, innerParser_;
  std::string scratch_;
  std::unordered_map<std::string, size_t> byName_;
};

// Every variable to a value the file does not hold.
void Scramble(Progress& p) {
  for (auto* i : p.ints) i->SetValEventless(i->Value() + 1);
  for (auto* f : p.floats) f->SetValEventless(f->Value() + 1.0f);
}

// Whether the variables hold the values every load must give back.
bool HoldsSavedValues(const Progress& p) {
  for (size_t k = 0; k < p.ints.size(); ++k)
    if (p.ints[k]->Value() != static_cast<int>(2 * k) * 37 - 5000) return false;
  for (size_t k = 0; k < p.floats.size(); ++k)
    if (p.floats[k]->Value() != static_cast<float>(2 * k + 1) * 0.1f) return false;
  return true;
}

void BM_StorageSave1000_ToChars(benchmark::State& state) {
  Progress& p = Shared();
  QuietConsole quiet;
  const std::string ours = p.data.Save();
  if (const std::string theirs = ToCharsSave(p, ours.size()); theirs != ours) {
    size_t at = 0;
    while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) ++at;
    std::fprintf(stderr, "ours:   %s\ntheirs: %s\n", ours.substr(at > 40 ? at - 40 : 0, 80).c_str(),
                 theirs.substr(at > 40 ? at - 40 : 0, 80).c_str());
    state.SkipWithError("the hand-written save differs from ours");
    return;
  }
  size_t last = ours.size();
  for (auto _ : state) {
    std::string text = ToCharsSave(p, last + 2);
    last = text.size();
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StorageSave1000_ToChars);

void BM_StorageLoad1000_Simdjson(benchmark::State& state) {
  Progress& p = Shared();
  QuietConsole quiet;
  const simdjson::padded_string text(p.data.Save());
  SimdjsonLoader loader(p);
  Scramble(p);
  bool ok = true;
  for (auto _ : state) {
    ok &= loader.Load(text);
    benchmark::ClobberMemory();
  }
  if (!ok || !HoldsSavedValues(p)) state.SkipWithError("load lost data");
}
BENCHMARK(BM_StorageLoad1000_Simdjson);

void BM_StorageSave1000_Ours(benchmark::State& state) {
  Progress& p = Shared();
  QuietConsole quiet;
  benchmark::DoNotOptimize(p.data.Save());  // warm the reused buffers
  bench::AllocationProbe probe;
  for (auto _ : state) {
    std::string text = p.data.Save();
    p.data.AnnounceSaved(text);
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
  p.data.Load(text);  // grow the reused buffers
  Scramble(p);
  bench::AllocationProbe probe;
  for (auto _ : state) {
    p.data.Load(text);
    benchmark::ClobberMemory();
  }
  probe.Report(state);
  if (!HoldsSavedValues(p)) state.SkipWithError("load lost data");
}
BENCHMARK(BM_StorageLoad1000_Ours);

void BM_StorageLoad1000_Nlohmann(benchmark::State& state) {
  Progress& p = Shared();
  const std::string text = NlohmannSave(p);
  Scramble(p);
  for (auto _ : state) {
    NlohmannLoad(p, text);
    benchmark::ClobberMemory();
  }
  if (!HoldsSavedValues(p)) state.SkipWithError("load lost data");
}
BENCHMARK(BM_StorageLoad1000_Nlohmann);

}  // namespace
