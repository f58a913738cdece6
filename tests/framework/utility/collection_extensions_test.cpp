/*
 * Checks the collection helpers against small literal inputs, mostly in tables of input and
 * expected result. Three kinds of outcome are kept apart: a normal result, a refusal that logs a
 * warning and returns a default or nothing, and an exception for a wrong argument. Warnings are
 * read through a scoped console capture, so each expectation covers just the calls made while that
 * capture lives. Helpers that use chance draw from one shared generator, and the tests reseed it
 * to replay the same draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/utility/array_extensions.h"
#include "framework/utility/dictionary_extensions.h"
#include "framework/utility/enumerable_extensions.h"
#include "framework/utility/generic_extensions.h"
#include "framework/utility/list_extensions.h"
#include "framework/utility/matrix_extensions.h"
#include "platform/core/console.h"
#include "platform/core/culture.h"
#include "platform/core/random.h"

namespace MIRN::Systems::Utility {
namespace {

using engine::ScopedConsoleCapture;
using engine::Severity;
using Lines = std::vector<engine::RecordingSink::Line>;

// Expected log entry for comparing whole lines, so a right text with the wrong severity also
// fails.
engine::RecordingSink::Line Warning(std::string text) {
  return {Severity::Warning, std::move(text)};
}

// The generator is shared by the whole process. Seeding before each test makes its draws
// repeatable, and seeding again afterwards keeps later tests independent of how many draws this
// one made. Both ListHelpers and ShuffleHelper are this fixture under another name.
class SeededRandom : public ::testing::Test {
 protected:
  void SetUp() override { engine::Random::Shared().Seed(1234); }
  void TearDown() override { engine::Random::Shared().Seed(0x5eed); }
};

using ListHelpers = SeededRandom;

TEST_F(ListHelpers, SwapExchangesInsideTheListAndOnlyWarnsOutsideIt) {
  struct Case {
    // Signed, so that a negative index can be passed and reported as it was given.
    int64_t x, y;
    std::vector<int> after;
    Lines log;
  } cases[] = {
      {2, 0, {30, 20, 10}, {}},
      {1, 1, {10, 20, 30}, {}},
      {1, 3, {10, 20, 30}, {Warning(": Could not swap indexes: [1, 3]. List count too low: [3].")}},
      {-1,
       0,
       {10, 20, 30},
       {Warning(": Could not swap indexes: [-1, 0]. List count too low: [3].")}},
  };
  for (auto& c : cases) {
    // A new capture for each case, so its log holds that case's warning alone.
    ScopedConsoleCapture capture;
    std::vector<int> list{10, 20, 30};
    // Comparing addresses shows that the caller's own list comes back, even after a refused swap.
    EXPECT_EQ(&ListExtensions::SwapObjectsAtIndexes(list, c.x, c.y), &list);
    EXPECT_EQ(list, c.after) << c.x << ", " << c.y;
    EXPECT_EQ(capture.sink().lines(), c.log) << c.x << ", " << c.y;
  }
  ScopedConsoleCapture capture;
  std::array<std::string, 2> array{"a", "b"};
  ArrayExtensions::SwapObjectsAtIndexes(array, 0, 1);
  // Index 2 equals the length and is the first one refused. The array must keep the result of the
  // earlier swap.
  ArrayExtensions::SwapObjectsAtIndexes(array, 0, 2);
  EXPECT_EQ(array, (std::array<std::string, 2>{"b", "a"}));
  EXPECT_EQ(capture.texts(),
            std::vector<std::string>{": Could not swap indexes: [0, 2]. List count too low: [2]."});
}

TEST_F(ListHelpers, RandomPicksAreSeededAndEmptySourcesGiveTheDefault) {
  const std::vector<int> list{1, 2, 3, 4};
  std::vector<int> first, again;
  for (int i = 0; i < 200; ++i) first.push_back(ListExtensions::Random(list));
  engine::Random::Shared().Seed(1234);
  for (int i = 0; i < 200; ++i) again.push_back(ListExtensions::Random(list));
  EXPECT_EQ(first, again) << "the same seed repeats the picks";
  // With four values and 200 draws, a value that never appears points to a range that misses one
  // end of the list.
  for (int v : list) EXPECT_NE(std::count(first.begin(), first.end(), v), 0) << v;

  // Just one name has two letters, so every draw has to give "yy" whatever the generator returns.
  const std::set<std::string> names{"x", "yy", "zzz"};  // any sequence, not only lists
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(ListExtensions::Random(names, [](const std::string& s) { return s.size() == 2; }),
              "yy");

  ScopedConsoleCapture capture;
  EXPECT_EQ(ListExtensions::Random(std::vector<int>{}), 0);
  // A filter that matches nothing counts as an empty source: same default, same warning.
  EXPECT_EQ(ListExtensions::Random(list, [](int v) { return v > 10; }), 0);
  EXPECT_EQ(ArrayExtensions::Random(std::vector<std::string>{}), "");
  // Zero rows make the grid empty even though it has three columns.
  EXPECT_EQ(ArrayExtensions::Random(Array2D<int>(0, 3)), 0);
  // One warning for each of the four calls, in call order, with the element type named in it;
  // strings are called "text".
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 ": Array length is 0. Returning default(int)",
                                 ": Array length is 0. Returning default(int)",
                                 ": Array length is 0. Returning default(text)",
                                 ": Array length is 0. Returning default(int)",
                             }));
}

// The order of the draws is part of the contract: column first would use the same two random
// numbers for a different cell and change every seeded result.
TEST_F(ListHelpers, RandomOfAGridDrawsRowThenColumn) {
  const Array2D<int> grid{{1, 2, 3}, {4, 5, 6}};
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) seen.insert(ArrayExtensions::Random(grid));
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6}));
  engine::Random::Shared().Seed(99);
  int picked = ArrayExtensions::Random(grid);
  engine::Random::Shared().Seed(99);
  // The upper bound is exclusive: rows are 0 to 1 and columns 0 to 2.
  int row = engine::Random::Shared().Range(0, 2);
  int column = engine::Random::Shared().Range(0, 3);
  EXPECT_EQ(picked, grid.at(row, column));
}

TEST_F(ListHelpers, DistinctPicksNeverRepeatAndRefuseTooSmallSources) {
  const std::vector<std::string> list{"a", "b", "c"};
  // A repeated pick would show up only for some seeds, so 50 of them are tried.
  for (int seed = 0; seed < 50; ++seed) {
    engine::Random::Shared().Seed(seed);
    auto picks = ListExtensions::Random(list, 2);
    // Stops the test here when there is no result, before the optional is dereferenced.
    ASSERT_TRUE(picks.has_value());
    ASSERT_EQ(picks->size(), 2u);
    EXPECT_NE((*picks)[0], (*picks)[1]);
    for (auto& p : *picks) EXPECT_TRUE(GenericExtensions::Has(p, list));
    // Asking for as many picks as there are elements must use each one once, so the set of results
    // still has five members.
    auto all = ArrayExtensions::Random(std::array<int, 5>{1, 2, 3, 4, 5}, 5);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(std::set<int>(all->begin(), all->end()).size(), 5u) << "a permutation";
  }
  engine::Random::Shared().Seed(7);
  auto once = ListExtensions::Random(list, 3);
  engine::Random::Shared().Seed(7);
  EXPECT_EQ(ListExtensions::Random(list, 3), once) << "seeded picks repeat";
  // Zero picks from a filled list is a valid request with an empty answer. From an empty list the
  // same request is refused, as the capture below shows.
  EXPECT_EQ(ListExtensions::Random(list, 0), std::vector<std::string>{});

  ScopedConsoleCapture capture;
  EXPECT_EQ(ListExtensions::Random(list, 4), std::nullopt);
  EXPECT_EQ(ListExtensions::Random(std::vector<int>{}, 0), std::nullopt);
  EXPECT_EQ(ArrayExtensions::Random(std::array<int, 2>{1, 2}, 3), std::nullopt);
  // Enough elements but too few distinct ones would draw forever.
  EXPECT_EQ(ListExtensions::Random(std::vector<int>{1, 1, 2}, 3), std::nullopt);
  EXPECT_EQ(capture.texts(),
            (std::vector<std::string>{
                ": (List count is 0 || objects < list.Count). Returning default(text)",
                ": (List count is 0 || objects < list.Count). Returning default(int)",
                ": (Array length is 0 || objects < array.Length). Returning default(int)",
                ": Only 2 distinct elements for 3 distinct picks. Returning default(int)",
            }));
  // A negative count is a caller's mistake and throws, unlike a source that is too small, which
  // warns and returns nothing.
  EXPECT_THROW(ListExtensions::Random(list, -1), std::out_of_range);
}

TEST_F(ListHelpers, MembershipAndEditing) {
  std::vector<int> list{1, 2, 3};
  // With nothing to look for, "all" holds and "any" does not.
  EXPECT_TRUE(ListExtensions::HasAll(list, {}));
  EXPECT_FALSE(ListExtensions::HasAny(list, {}));
  EXPECT_TRUE(ListExtensions::HasAll(list, {3, 1}));
  EXPECT_FALSE(ListExtensions::HasAll(list, {1, 4}));
  EXPECT_TRUE(ListExtensions::HasAny(list, std::set<int>{9, 2}));
  // Accepts a pointer so that a missing list can be asked about too. The element type is spelled
  // out because a null literal does not carry one.
  EXPECT_FALSE(ListExtensions::HasItems<int>(nullptr));
  EXPECT_FALSE(ListExtensions::HasItems(std::vector<int>{}));
  EXPECT_TRUE(ListExtensions::HasItems(&list));

  ListExtensions::AddUnique(list, 2);
  ListExtensions::AddUnique(list, 4);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4}));
  // Appends without looking for duplicates, unlike AddUnique, giving 1, 2, 3, 4, 2, 5.
  EXPECT_EQ(&ListExtensions::WithItems(list, {2, 5}), &list);
  ListExtensions::RemoveExisting(list, 2);  // the first 2 only
  // Removing a value that is not there changes nothing and is no error.
  ListExtensions::RemoveExisting(list, 9);
  EXPECT_EQ(list, (std::vector<int>{1, 3, 4, 2, 5}));
  ListExtensions::RemoveExistings(list, {5, 1, 7});
  EXPECT_EQ(list, (std::vector<int>{3, 4, 2}));
  // Source and target are the same object, so the helper must not read through iterators that its
  // own growth invalidates.
  ListExtensions::WithItems(list, list);
  EXPECT_EQ(list, (std::vector<int>{3, 4, 2, 3, 4, 2})) << "appending a list to itself";
  // Each value in the argument removes one occurrence, so six values empty a list of six. The
  // argument shrinks along with the list, and walking it directly while erasing would skip
  // elements.
  ListExtensions::RemoveExistings(list, list);
  EXPECT_TRUE(list.empty());

  std::vector<std::string> names{"a"};
  ListExtensions::AddUnique(names, "a");
  ListExtensions::WithItems(names, {"b", "c"});
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

// Four threads empty one list of 2000 numbers. The merged result must hold every number once, so a
// lost or doubled element fails the test.
TEST_F(ListHelpers, GetAndRemoveFirstTakesEachElementOnceAcrossThreads) {
  std::vector<int> list{7, 8};
  EXPECT_EQ(ListExtensions::GetAndRemoveFirst(list), 7);
  EXPECT_EQ(list, std::vector<int>{8});
  list.clear();
  EXPECT_THROW(ListExtensions::GetAndRemoveFirst(list), std::out_of_range);

  for (int i = 0; i < 2000; ++i) list.push_back(i);
  std::vector<int> taken[4];
  auto drain = [&](std::vector<int>& out) {
    while (true) {
      {
        // Holds the list's lock over both the empty check and the removal. Between two separate
        // locks another thread could take the last element, and the removal would then throw
        // inside the thread and end the process.
        std::lock_guard lock(LockOf(&list));
        if (list.empty()) return;
        out.push_back(ListExtensions::GetAndRemoveFirst(list));  // the lock is re-entrant
      }
    }
  };
  std::vector<std::thread> threads;
  // std::ref is needed because std::thread copies its arguments; each thread must fill its own
  // vector in `taken`.
  for (auto& out : taken) threads.emplace_back(drain, std::ref(out));
  // All threads must have finished before their vectors are read without the lock.
  for (auto& t : threads) t.join();
  std::vector<int> all;
  for (auto& out : taken) {
    // The list starts in ascending order, so taking from the front gives each thread an ascending
    // series, with gaps where others took elements.
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end())) << "each thread takes from the front";
    all.insert(all.end(), out.begin(), out.end());
  }
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), 2000u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(all[i], i);
}

TEST(ArrayHelpers, FindContainsForEachAndRemoveAt) {
  const std::vector<std::string> array{"x", "y", "z"};
  EXPECT_EQ(ArrayExtensions::Find(array, "y"), "y");
  // A miss gives the type's default, here an empty string; use Contains to tell a miss from a
  // stored empty string.
  EXPECT_EQ(ArrayExtensions::Find(array, "w"), "");
  EXPECT_TRUE(ArrayExtensions::Contains(array, "z"));
  EXPECT_FALSE(ArrayExtensions::Contains(array, "w"));
  std::string visited;
  ArrayExtensions::ForEach(array, [&](const std::string& s) { visited += s; });
  EXPECT_EQ(visited, "xyz");

  struct Case {
    int64_t index;
    std::vector<std::string> expected;
  } cases[] = {{0, {"y", "z"}}, {1, {"x", "z"}}, {2, {"x", "y"}}};
  for (auto& c : cases) EXPECT_EQ(ArrayExtensions::RemoveAt(array, c.index), c.expected);
  // The length itself is the first index out of range.
  EXPECT_THROW(ArrayExtensions::RemoveAt(array, 3), std::out_of_range);
  EXPECT_THROW(ArrayExtensions::RemoveAt(array, -1), std::out_of_range);
  // An empty source fails with a different exception than a bad index does, even for index 0.
  EXPECT_THROW(ArrayExtensions::RemoveAt(std::vector<int>{}, 0), std::invalid_argument);
  EXPECT_EQ(array.size(), 3u) << "the source is not changed";
}

TEST(MatrixHelpers, CoordinatesOfScansRowByRow) {
  // 7 stands at (0, 2) and at (1, 0). Going down the columns would find (1, 0) first, so this
  // value fixes the scan order.
  const Array2D<int> grid{{1, 2, 7}, {7, 5, 6}};
  EXPECT_EQ(MatrixExtensions::CoordinatesOf(grid, 7), std::make_pair(0, 2));
  EXPECT_EQ(MatrixExtensions::CoordinatesOf(grid, 6), std::make_pair(1, 2));
  EXPECT_EQ(MatrixExtensions::CoordinatesOf(grid, 9), std::make_pair(-1, -1));
  // Rows may differ in length or be empty, and the scan has to go on past the empty one. Of the
  // two 4s the first is reported.
  const std::vector<std::vector<int>> jagged{{1}, {}, {3, 4, 4}};
  EXPECT_EQ(MatrixExtensions::CoordinatesOf(jagged, 4), std::make_pair(2, 1));
  EXPECT_EQ(MatrixExtensions::CoordinatesOf(Array2D<int>{}, 0), std::make_pair(-1, -1));
  // A grid, unlike nested vectors, requires rows of equal length.
  EXPECT_THROW((Array2D<int>{{1, 2}, {3}}), std::invalid_argument);
}

TEST(GenericHelpers, IsBetweenHasAndWrapping) {
  struct Case {
    int actual, lower, upper;
    bool excludeMax, expected;
  } cases[] = {
      {5, 1, 5, false, true},  {5, 1, 5, true, false},  {1, 1, 5, true, true},
      {0, 1, 5, false, false}, {6, 1, 5, false, false}, {3, 5, 1, false, false},
  };
  // The lower bound is included even when the upper is not, so 1 in 1..5 holds in both modes.
  // Reversed bounds are not swapped: 3 in 5..1 is false.
  for (auto& c : cases)
    EXPECT_EQ(GenericExtensions::IsBetween(c.actual, c.lower, c.upper, c.excludeMax), c.expected)
        << c.actual << " in " << c.lower << ".." << c.upper << (c.excludeMax ? ")" : "]");
  EXPECT_TRUE(GenericExtensions::IsBetween(2.5f, 1, 5));
  EXPECT_TRUE(GenericExtensions::IsBetween(std::string("b"), "a", "c"));

  int a = 1, b = 2;
  const std::vector<int*> pointers{&a};
  // Pointers are compared by address, not by the value they point to.
  EXPECT_TRUE(GenericExtensions::Has(&a, pointers));
  EXPECT_FALSE(GenericExtensions::Has(&b, pointers));
  EXPECT_TRUE(GenericExtensions::Has(std::optional<int>(3), std::array<int, 2>{2, 3}));
  // The try block lets the test read which argument the exception names; reaching the line after
  // the call means that nothing was thrown.
  try {
    GenericExtensions::Has(static_cast<int*>(nullptr), pointers);
    ADD_FAILURE() << "a missing source must fail";
  } catch (const MissingArgumentError& e) {
    EXPECT_EQ(e.parameter(), "source");
  }
  // The missing value is rejected before the search, so an empty list does not turn this into a
  // plain false.
  EXPECT_THROW(GenericExtensions::Has(std::optional<int>(), std::vector<int>{}),
               MissingArgumentError);
  EXPECT_EQ(GenericExtensions::InList(std::string("x")), std::vector<std::string>{"x"});
  // The vector is wrapped as one element, not converted, so the size is 1 rather than 2.
  EXPECT_EQ(GenericExtensions::InArray(std::vector<int>{1, 2}).size(), 1u);
}

TEST(DictionaryHelpers, AddRangeNamesTheMissingArgument) {
  std::vector<int> target{1};
  const std::vector<int> source{2, 3};
  // Gives the name of the argument reported missing. Its parameters are deduced, so the callers
  // cast their null pointers to a vector type.
  auto missing = [](auto* t, auto* s) {
    try {
      DictionaryExtensions::AddRange(t, s);
    } catch (const MissingArgumentError& e) {
      return e.parameter();
    }
    return std::string("none");
  };
  EXPECT_EQ(missing(static_cast<std::vector<int>*>(nullptr), &source), "target");
  // With both missing, the target is checked first.
  EXPECT_EQ(
      missing(static_cast<std::vector<int>*>(nullptr), static_cast<std::vector<int>*>(nullptr)),
      "target");
  EXPECT_EQ(missing(&target, static_cast<std::vector<int>*>(nullptr)), "source");
  // The failed call must leave the target as it was.
  EXPECT_EQ(target, std::vector<int>{1});

  DictionaryExtensions::AddRange(target, source);
  EXPECT_EQ(target, (std::vector<int>{1, 2, 3}));
  // Adding a range to itself copies the three elements it had at the start; reading on into the
  // new ones would never end.
  DictionaryExtensions::AddRange(target, target);
  EXPECT_EQ(target, (std::vector<int>{1, 2, 3, 1, 2, 3}));
  std::map<std::string, int> map;
  DictionaryExtensions::AddRange(map, std::vector<std::pair<const std::string, int>>{{"k", 1}});
  EXPECT_EQ(map.at("k"), 1);
}

TEST(DictionaryHelpers, JsonizeAndPrintFormatEveryEntryInOrder) {
  const std::map<std::string, int> ab{{"a", 1}, {"b", 2}};
  // Entries are separated by a bare line break, with no comma and none after the last, so the
  // result is not strict JSON.
  EXPECT_EQ(DictionaryExtensions::Jsonize(ab), "{\"a\": [1]\n\"b\": [2]}");
  EXPECT_EQ(DictionaryExtensions::Print(ab), "a: 1\nb: 2");
  const std::map<std::string, int> none;
  EXPECT_EQ(DictionaryExtensions::Jsonize(none), "{}");
  EXPECT_EQ(DictionaryExtensions::Print(none), "");

  // Insertion order of a sequence of pairs; values in their text form.
  const std::vector<std::pair<std::string, std::optional<float>>> mixed{
      {"z", 0.1f}, {"gone", std::nullopt}, {"{0}", 2.5f}};
  // An absent value leaves the brackets empty. A key such as "{0}" comes out literally, which
  // would fail if keys were used as a format string.
  EXPECT_EQ(DictionaryExtensions::Jsonize(mixed), "{\"z\": [0.1]\n\"gone\": []\n\"{0}\": [2.5]}");
  const std::vector<std::pair<std::string, bool>> flags{{"on", true}};
  EXPECT_EQ(DictionaryExtensions::Print(flags), "on: True");
  const std::vector<std::pair<std::string, const char*>> texts{{"t", "x}{"}, {"n", nullptr}};
  // A null text prints as nothing after the colon, and braces inside a value stay as they are.
  EXPECT_EQ(DictionaryExtensions::Print(texts), "t: x}{\nn: ");

  engine::Culture comma;
  comma.decimalSeparator = ",";
  // The decimal comma applies until this object goes out of scope, so 1.5 prints as "1,5" without
  // affecting other tests.
  engine::ScopedCulture scoped(comma);
  EXPECT_EQ(DictionaryExtensions::Print(std::map<std::string, double>{{"d", 1.5}}), "d: 1,5");
}

using ShuffleHelper = SeededRandom;

TEST_F(ShuffleHelper, OrdersByKeysDrawnAtEnumerationWithAStableSort) {
  std::vector<int> source(20000);
  for (int i = 0; i < 20000; ++i) source[i] = i;
  auto shuffled = EnumerableExtensions::Shuffle(source);

  // Seeded after the shuffle was made and before it is walked: the match below holds only if the
  // keys are drawn during the walk.
  engine::Random::Shared().Seed(42);
  std::vector<int> first(shuffled.begin(), shuffled.end());
  // The same keys drawn by hand: 20000 draws of 2^24 + 1 values repeat some
  // keys, and those elements must keep their input order.
  engine::Random::Shared().Seed(42);
  std::vector<std::pair<float, int>> keyed;
  for (int v : source) keyed.emplace_back(engine::Random::Shared().Value(), v);
  // Compares the keys alone. Comparing whole pairs would order equal keys by value and hide
  // whether input order is kept.
  std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<int> expected;
  int ties = 0;
  for (size_t i = 0; i < keyed.size(); ++i) {
    expected.push_back(keyed[i].second);
    // Sorting puts equal keys side by side, so comparing neighbours finds them. About 20000^2 / (2
    // * 2^24), or 12, are to be expected.
    if (i > 0 && keyed[i].first == keyed[i - 1].first) ++ties;
  }
  // Without a tie an unstable sort would pass as well, and the comparison would prove nothing
  // about stability.
  EXPECT_GT(ties, 0) << "the sample must contain equal keys";
  EXPECT_EQ(first, expected);

  std::vector<int> second(shuffled.begin(), shuffled.end());
  // The result keeps no order of its own, so walking it twice gives two orders unless the
  // generator is reseeded in between.
  EXPECT_NE(second, first) << "each enumeration draws new keys";
  engine::Random::Shared().Seed(42);
  EXPECT_EQ(std::vector<int>(shuffled.begin(), shuffled.end()), first) << "stable for a seed";
}

TEST_F(ShuffleHelper, IsLazyAndKeepsTheSourcesElements) {
  engine::Random::Shared().Seed(5);
  auto view = EnumerableExtensions::Shuffle(std::vector<std::string>{"a", "b", "c"});
  // The first number drawn after making the view. If making it had used up a draw, this would be a
  // later number than the one a fresh seed gives below.
  const float next = engine::Random::Shared().Value();
  engine::Random::Shared().Seed(5);
  EXPECT_EQ(engine::Random::Shared().Value(), next) << "making the result draws nothing";

  std::vector<std::string> out;
  for (const std::string& s : view) out.push_back(s);  // the view owns the moved source
  // The order is random here, so both sides are compared sorted: the shuffle may neither lose nor
  // repeat an element.
  std::sort(out.begin(), out.end());
  EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "c"}));
  const std::vector<int> none;
  auto empty = EnumerableExtensions::Shuffle(none);
  EXPECT_EQ(empty.begin(), empty.end());
}

}  // namespace
}  // namespace MIRN::Systems::Utility
