// CallbackList::RemoveAll: every equal entry goes in one call, the others keep
// their order, and a fire under way keeps its snapshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/callback_list.h"

namespace engine {
namespace {

// Checks which entries a callback list calls, and in what order, once copies of one entry have
// been removed. Each Recorder appends its label to a vector shared by the test's recorders, so
// comparing that vector after a fire shows who ran and when. One test removes between fires, the
// other from inside a fire.
struct Recorder : Object {
  explicit Recorder(std::vector<std::string>* into, std::string name)
      : calls(into), label(std::move(name)) {}
  void Hit() { calls->push_back(label); }
  std::vector<std::string>* calls;
  std::string label;
};

using CB = Callback<>;

TEST(CallbackListRemoveAll, RemovesEveryCopyWhereverItIsAndKeepsTheOrderOfTheRest) {
  std::vector<std::string> calls;
  Recorder a(&calls, "a"), b(&calls, "b"), c(&calls, "c");
  CallbackList<> list;
  // Copies of `a` stand first, side by side and last, so a removal that skips the entry after an
  // erased one would return fewer than 4.
  for (Recorder* r : {&a, &b, &a, &a, &c, &b, &a}) list.Add(CB::Bind<&Recorder::Hit>(r));
  EXPECT_EQ(list.RemoveAll(CB::Bind<&Recorder::Hit>(&a)), 4u);
  EXPECT_EQ(list.RemoveAll(CB::Bind<&Recorder::Hit>(&a)), 0u);
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "c", "b"}));
  EXPECT_EQ(list.RemoveAll(CB::Bind<&Recorder::Hit>(&b)), 2u);  // first and last entries
  calls.clear();
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
}

TEST(CallbackListRemoveAll, DuringAFireTheSnapshotStillCallsEveryCopyAndTheNextFireNone) {
  std::vector<std::string> calls;
  Recorder a(&calls, "a"), b(&calls, "b");
  CallbackList<> list;
  struct Remover : Object {
    CallbackList<>* list;
    Recorder* victim;
    size_t removed = 0;
    void Go() { removed += list->RemoveAll(CB::Bind<&Recorder::Hit>(victim)); }
  } remover;
  remover.list = &list;
  remover.victim = &a;
  list.Add(CB::Bind<&Recorder::Hit>(&a));
  list.Add(CB::Bind<&Remover::Go>(&remover));
  list.Add(CB::Bind<&Recorder::Hit>(&b));
  list.Add(CB::Bind<&Recorder::Hit>(&a));
  // Fires a, remover, b, a: the remover drops both `a` entries after the first has run, yet the
  // last is still called.
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(remover.removed, 2u);
  calls.clear();
  // The remover runs again and finds nothing; it and `b` are the two entries left.
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
  EXPECT_EQ(list.size(), 2u);
}

}  // namespace
}  // namespace engine
