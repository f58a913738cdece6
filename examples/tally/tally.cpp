// tally: keeps a score from authored content with the runner's framework and
// nothing of its game or engine. The content names a score variable and the
// event that raises it; the program hears the event, adds the points and
// prints each change of the score.
//
//   tally              plays its own content: three goals, the score after each
//   tally FILE         plays FILE instead (the same two assets); bad content
//                      is listed as file:line:column: pointer: problem, status 2
//   tally --schema     writes the JSON Schema of the types content may name
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "framework/core/events.h"
#include "framework/variables/typed_variables.h"
#include "framework/variables/variable_types.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/assets/content_schema.h"
#include "platform/core/reflection.h"

namespace {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;

constexpr const char* kContent = R"({
  "assets": [
    {"type": "IntVariable", "name": "Score", "defaultValue": 0, "val": 0},
    {"type": "IntVariable", "name": "PointsPerGoal", "defaultValue": 10, "val": 10},
    {"type": "SimpleEvent", "name": "Goal"}
  ]
})";

// Hears the goal event and adds the points to the score; says each new score.
class Scorer : public engine::Object {
 public:
  Scorer(IntVariable& score, const IntVariable& points) : score_(score), points_(points) {}
  void OnGoal() { score_.SetValue(score_.Value() + points_.Value()); }
  void OnScoreChanged() { std::cout << "Score " << score_.Value() << "\n"; }

 private:
  IntVariable& score_;
  const IntVariable& points_;
};

template <class T>
T* Require(const engine::AssetDatabase& assets, const char* name) {
  T* asset = assets.Find<T>(name);
  if (!asset) std::cerr << "tally: the content has no " << name << "\n";
  return asset;
}

int Play(const engine::ContentFile& file, const engine::TypeRegistry& types) {
  engine::AssetDatabase assets;
  try {
    engine::ContentLoader(assets, types).Load({file});
  } catch (const engine::ContentErrors& errors) {
    for (const engine::ContentError& e : errors.errors()) std::cerr << e.what() << "\n";
    return 2;
  }
  assets.EnableAll();
  auto* score = Require<IntVariable>(assets, "Score");
  auto* points = Require<IntVariable>(assets, "PointsPerGoal");
  auto* goal = Require<SimpleEvent>(assets, "Goal");
  if (!score || !points || !goal) return 2;

  Scorer scorer(*score, *points);
  goal->Subscribe(engine::Callback<>::Bind<&Scorer::OnGoal>(&scorer));
  score->onValueChanged.Add(engine::Callback<>::Bind<&Scorer::OnScoreChanged>(&scorer));
  for (int i = 0; i < 3; ++i) goal->Invoke();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The framework's own registration: events and variables, no game types,
  // into the process's registry (field readers look types up there).
  engine::TypeRegistry& types = engine::TypeRegistry::Global();
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(types);

  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--schema") {
    std::cout << engine::ContentSchema(types).dump(2) << "\n";
    return 0;
  }
  if (args.size() > 1 || (args.size() == 1 && args[0].starts_with("-"))) {
    std::cerr << "usage: tally [FILE | --schema]\n";
    return 2;
  }
  engine::ContentFile file{.name = "tally.json", .text = kContent};
  if (args.size() == 1) {
    std::FILE* in = std::fopen(args[0].c_str(), "rb");
    if (!in) {
      std::cerr << "tally: cannot read " << args[0] << "\n";
      return 1;
    }
    file = {.name = args[0], .text = {}};
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) file.text.append(buffer, n);
    std::fclose(in);
  }
  return Play(file, types);
}
