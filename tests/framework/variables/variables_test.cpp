/*
 * Exercises the variables that hold a value and tell listeners when it is written. Values enter by
 * four routes: direct setters, content files, text, and methods looked up by name in the type
 * registry. The tests check what each route stores and how many notifications follow. The normal
 * setter notifies and is traced on each call, while the eventless one does neither. The type
 * registry and the trace sink are global and shared between tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "framework/variables/typed_variables.h"
#include "framework/variables/upgrade_system.h"
#include "framework/variables/variable_types.h"
#include "platform/assets/content_loader.h"
#include "platform/core/trace.h"

namespace MIRN::Systems::Core::ReactiveVariables {
namespace {

// A track with nothing of its own, standing for the game's generic tracks.
struct PlainTrack : UpgradeSystem {};

// Registers the types in the global registry before each test, so registration has to bear being
// repeated within one process. The counters belong to the fixture, which outlives the variables
// local to a test body.
class Variables : public ::testing::Test {
 protected:
  void SetUp() override { RegisterVariableTypes(engine::TypeRegistry::Global()); }

  // Counts the notifications of `variable` from now on.
  int& Listen(Variable& variable) {
    // Each counter has its own allocation: the callback and the returned reference point to it and
    // would dangle if the vector held plain ints and grew.
    counts_.push_back(std::make_unique<int>(0));
    int* count = counts_.back().get();
    variable.onValueChanged.Add({nullptr, count, [count] { ++*count; }});
    return *count;
  }

 private:
  std::vector<std::unique_ptr<int>> counts_;
};

TEST_F(Variables, EveryWriteNotifiesEvenWhenTheValueIsUnchanged) {
  IntVariable coins;
  BoolVariable flag;
  FloatVariable speed;
  StringVariable label;
  Vector2Variable point;
  Vector3Variable spot;
  coins.SetValEventless(5);
  spot.SetValEventless({1, 2, 3});
  struct Case {
    Variable& variable;
    std::function<void()> write;
  };
  // The writes repeat, so the second one surely stores a value already there. A setter that
  // skipped equal values would leave the counts below 2.
  std::vector<Case> cases = {
      {coins, [&] { coins.SetValue(5); }},      {flag, [&] { flag.SetValue(false); }},
      {speed, [&] { speed.SetValue(0); }},      {label, [&] { label.SetValue(""); }},
      {point, [&] { point.SetValue({0, 0}); }}, {spot, [&] { spot.SetValue({1, 2, 3}); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.variable.ValueText());
    int& first = Listen(c.variable);
    int& second = Listen(c.variable);
    c.write();
    c.write();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
  }
  EXPECT_EQ(coins.Value(), 5);
}

TEST_F(Variables, SetValEventlessStoresWithoutNotifying) {
  IntVariable coins;
  int& notified = Listen(coins);
  coins.SetValEventless(7);
  EXPECT_EQ(coins.Value(), 7);
  EXPECT_EQ(notified, 0);
}

TEST_F(Variables, ResetValueWritesTheDefaultAndNotifiesOnce) {
  // The second start value is already the default, and the reset must notify all the same.
  for (float before : {3.0f, 1.5f}) {
    FloatVariable speed;
    speed.defaultValue = 1.5f;
    speed.SetValEventless(before);
    int& notified = Listen(speed);
    speed.ResetValue();
    EXPECT_EQ(speed.Value(), 1.5f);
    EXPECT_EQ(notified, 1) << "from " << before;
  }
}

TEST_F(Variables, ContentSetsDefaultAndCurrentValue) {
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  // Default and current value are read separately: Title gives a default only, and its value stays
  // empty instead of taking over Run.
  loader.Load({{"vars.json", R"({"assets": [
      {"type": "IntVariable", "name": "Coins", "defaultValue": 3, "val": 120},
      {"type": "Vector3Variable", "name": "Spawn", "val": {"x": 1, "y": 2, "z": 3}},
      {"type": "StringVariable", "name": "Title", "defaultValue": "Run"}]})"}});
  auto* coins = db.Find<IntVariable>("Coins");
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->defaultValue, 3);
  EXPECT_EQ(coins->Value(), 120);
  EXPECT_EQ(db.Find<Vector3Variable>("Spawn")->Value(), (engine::Vec3{1, 2, 3}));
  EXPECT_EQ(db.Find<StringVariable>("Title")->defaultValue, "Run");
  EXPECT_EQ(db.Find<StringVariable>("Title")->Value(), "");
}

TEST_F(Variables, RegisteredWithMenuPathsAndOnlyConcreteTypesCreatable) {
  auto& registry = engine::TypeRegistry::Global();
  for (const char* name : {"BoolVariable", "IntVariable", "FloatVariable", "StringVariable",
                           "Vector2Variable", "Vector3Variable"}) {
    const engine::TypeInfo* type = registry.Find(name);
    ASSERT_NE(type, nullptr) << name;
    EXPECT_EQ(type->menuPath(), std::string("MIRN/Systems/Core/ReactiveVariables/") + name);
    EXPECT_TRUE(type->CanCreate()) << name;
    EXPECT_TRUE(type->IsA(*registry.Find<Variable>()));
    std::vector<std::string> fields;
    // The field names are compared exactly and in order; content files use the same two keys.
    for (auto* f : type->AllFields()) fields.push_back(f->name);
    EXPECT_EQ(fields, (std::vector<std::string>{"defaultValue", "val"})) << name;
  }
  // The shared bases can be looked up in the registry, but must not be creatable themselves.
  for (const char* name : {"Variable", "ReactiveVariable<int>", "UpgradeSystem"})
    EXPECT_FALSE(registry.Find(name)->CanCreate()) << name;
}

TEST_F(Variables, TextFormsWriteThroughTheSetter) {
  BoolVariable flag;
  IntVariable coins;
  FloatVariable speed;
  StringVariable label;
  Vector2Variable point;
  Vector3Variable spot;
  PlainTrack track;
  struct Case {
    Variable& variable;
    const char* text;
    bool parses;
    const char* shown;  // ValueText afterwards
  };
  // Rows of one variable build on each other: a refused text must leave the value of the row
  // before it, which is why 2147483648 still shows -2147483648. Reordering rows changes the
  // expected text.
  const Case cases[] = {
      {flag, "true", true, "True"},
      {flag, " FALSE ", true, "False"},
      {flag, "yes", false, "False"},
      {coins, "120", true, "120"},
      {coins, "-2147483648", true, "-2147483648"},
      {coins, "2147483648", false, "-2147483648"},
      {coins, "12x", false, "-2147483648"},
      {coins, "", false, "-2147483648"},
      {speed, "0.1", true, "0.1"},
      {speed, "1e3", true, "1000"},
      {speed, "fast", false, "1000"},
      {label, "a b=c", true, "a b=c"},
      {point, "1,2", true, "(1, 2)"},
      {spot, "(1, 2.5, -3)", true, "(1, 2.5, -3)"},
      {spot, "1 2", false, "(1, 2.5, -3)"},
      {spot, "(1, 2, 3, 4)", false, "(1, 2.5, -3)"},
      {track, "+3", true, "3"},
      {track, "three", false, "3"},
  };
  for (const Case& c : cases) {
    int& notified = Listen(c.variable);
    EXPECT_EQ(c.variable.WriteFromText(c.text), c.parses) << c.text;
    EXPECT_EQ(c.variable.ValueText(), c.shown) << c.text;
    EXPECT_EQ(notified, c.parses ? 1 : 0) << c.text;
  }
  EXPECT_EQ(track.CurrentLevelIndex(), 3);
}

TEST_F(Variables, WritesAreTracedWhenTracingIsOn) {
  std::vector<std::string> lines;
  engine::Trace::SetSink([&](std::string_view line) { lines.emplace_back(line); });
  IntVariable coins;
  coins.SetName("Coins");
  Vector3Variable spot;
  spot.SetName("Spot");
  coins.SetValue(120);
  spot.SetValue({1, 0.5f, 0});
  coins.SetValEventless(3);
  // Removes the sink, which refers to the local lines, before that vector goes away; the write
  // after it must add nothing.
  engine::Trace::SetSink(nullptr);
  coins.SetValue(4);
  EXPECT_EQ(lines, (std::vector<std::string>{"[frame 0] variable Coins = 120",
                                             "[frame 0] variable Spot = (1, 0.5, 0)"}));
}

TEST_F(Variables, AuthoredWiringReachesTheOperations) {
  const auto& registry = engine::TypeRegistry::Global();
  IntVariable coins;
  coins.defaultValue = 10;
  int& notified = Listen(coins);
  engine::ReadContext ctx;
  const engine::TypeInfo* type = registry.Of(coins);
  const engine::MethodInfo* add = type->FindMethod("Add");
  ASSERT_NE(add, nullptr);
  // The parsed argument is a temporary that lives to the end of this full statement, so the raw
  // pointer is valid during the call. The sum starts from the current value 0, not from
  // defaultValue 10.
  add->invoke(&coins, add->parseArg(5, ctx).get());
  EXPECT_EQ(coins.Value(), 5);
  const engine::MethodInfo* set = type->FindMethod("SetValue");
  set->invoke(&coins, set->parseArg(42, ctx).get());
  EXPECT_EQ(coins.Value(), 42);
  type->FindMethod("ResetValue")->invoke(&coins, nullptr);
  EXPECT_EQ(coins.Value(), 10);
  EXPECT_EQ(notified, 3);
}

TEST_F(Variables, IntAddStopsAtTheEndsOfTheIntRange) {
  IntVariable coins;
  // INT_MAX - 1 plus 5 does not fit in an int, and signed overflow is undefined, so the sum has to
  // be clamped.
  coins.SetValEventless(INT_MAX - 1);
  coins.Add(5);
  EXPECT_EQ(coins.Value(), INT_MAX);
  coins.SetValEventless(INT_MIN + 1);
  coins.Add(-5);
  EXPECT_EQ(coins.Value(), INT_MIN);
}

// Unlike a text write to a track, which notifies, setting the level index directly is silent.
TEST_F(Variables, TrackLevelIndexWriteNotifiesNobody) {
  PlainTrack track;
  int& notified = Listen(track);
  track.SetCurrentLevelIndex(4);
  EXPECT_EQ(track.CurrentLevelIndex(), 4);
  track.ResetValue();  // the base does nothing
  EXPECT_EQ(track.CurrentLevelIndex(), 4);
  EXPECT_EQ(notified, 0);
}

}  // namespace
}  // namespace MIRN::Systems::Core::ReactiveVariables
