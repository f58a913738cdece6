/*
 * Checks how a list of callbacks fires, compares and removes entries, and how it copes with
 * changes made from inside its own fire. Listeners append their label to one global log, which the
 * fixture clears before each test, so the log gives the order of the calls. Where a callback adds
 * or removes entries, the test clears the log and fires again: the first fire shows what the
 * snapshot held, the second what the list holds now. The last test uses no list and checks that
 * references and handles notice a destroyed object.
 */
#include "platform/core/callback_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// At file scope, so that lambdas without a capture can write to it too.
std::vector<std::string> calls;

struct Listener : Object {
  explicit Listener(std::string n) : label(std::move(n)) {}
  void Hit() { calls.push_back(label); }
  void Other() { calls.push_back(label + "-other"); }
  void WithValue(int v) { calls.push_back(label + std::to_string(v)); }
  std::string label;
};

class CallbackListTest : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
};

TEST_F(CallbackListTest, FiresInOrderAddedAndTwiceWhenAddedTwice) {
  Listener a("a"), b("b");
  CallbackList<> list;
  list.Add({&a, &Listener::Hit});
  list.Add({&b, &Listener::Hit});
  list.Add({&a, &Listener::Hit});
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(CallbackListTest, EqualityIsOwnerPlusOperation) {
  Listener a("a"), b("b");
  using CB = Callback<>;
  EXPECT_EQ(CB(&a, &Listener::Hit), CB(&a, &Listener::Hit));
  EXPECT_NE(CB(&a, &Listener::Hit), CB(&b, &Listener::Hit));
  EXPECT_NE(CB(&a, &Listener::Hit), CB(&a, &Listener::Other));
  EXPECT_EQ(CB::Bind<&Listener::Hit>(&a), CB::Bind<&Listener::Hit>(&a));
  EXPECT_NE(CB::Bind<&Listener::Hit>(&a), CB::Bind<&Listener::Other>(&a));
  int key1 = 0, key2 = 0;
  // The key stands in for the operation, since lambdas have no equality of their own: different
  // bodies with the same owner and key are equal.
  EXPECT_EQ(CB(&a, &key1, [] {}), CB(&a, &key1, [] { calls.push_back("x"); }));
  EXPECT_NE(CB(&a, &key1, [] {}), CB(&a, &key2, [] {}));
}

TEST_F(CallbackListTest, RemoveTakesTheMostRecentEqualEntryOnly) {
  Listener a("a"), b("b");
  CallbackList<int> list;
  list.Add({&a, &Listener::WithValue});
  list.Add({&b, &Listener::WithValue});
  list.Add({&a, &Listener::WithValue});
  // Of a, b, a the last one goes. Had the first gone instead, b1 would come before a1.
  EXPECT_TRUE(list.Remove({&a, &Listener::WithValue}));
  list.Fire(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
  EXPECT_EQ(list.RemoveAll({&a, &Listener::WithValue}), 1u);
  EXPECT_FALSE(list.Remove({&a, &Listener::WithValue}));  // nothing left: no-op
}

TEST_F(CallbackListTest, RemoveDuringFireStillCallsRemovedThisTime) {
  Listener b("b");
  CallbackList<> list;
  struct Remover : Object {
    CallbackList<>* list;
    Listener* victim;
    void Go() {
      calls.push_back("remover");
      list->Remove({victim, &Listener::Hit});
    }
  } remover;
  remover.list = &list;
  remover.victim = &b;
  list.Add({&remover, &Remover::Go});
  // Added after the remover, so this entry is already off the list when its turn comes.
  list.Add({&b, &Listener::Hit});
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"remover", "b"}));
  calls.clear();
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"remover"}));
}

TEST_F(CallbackListTest, AddDuringFireRunsFromTheNextFire) {
  Listener late("late");
  CallbackList<> list;
  int key = 0;
  // A null owner is not taken for a destroyed one: the entry fires. The second fire adds late once
  // more, but its snapshot holds just the first copy, hence a single "late".
  list.Add({nullptr, &key, [&] {
              calls.push_back("adder");
              list.Add({&late, &Listener::Hit});
            }});
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
  calls.clear();
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "late"}));
}

TEST_F(CallbackListTest, DestroyedOwnerIsSkipped) {
  auto a = std::make_unique<Listener>("a");
  Listener b("b");
  CallbackList<> list;
  list.Add({a.get(), &Listener::Hit});
  list.Add({&b, &Listener::Hit});
  // Marks a as destroyed while its memory is still held, so a wrong call would show up as an extra
  // "a" in the log.
  ObjectLiveness::MarkDestroyed(*a);
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

TEST_F(CallbackListTest, DestroyingTheListDuringItsFireFinishesTheSnapshot) {
  auto list = std::make_unique<CallbackList<>>();
  Listener b("b");
  int key = 0;
  list->Add({nullptr, &key, [&] {
               calls.push_back("killer");
               // The list goes away inside its own Fire, so what the loop still needs to reach b
               // must not belong to the list object.
               list.reset();
             }});
  list->Add({&b, &Listener::Hit});
  list->Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"killer", "b"}));
}

TEST_F(CallbackListTest, ThrowingCallbackPropagatesAndLeavesListUsable) {
  CallbackList<> list;
  Listener b("b");
  int key = 0;
  list.Add({nullptr, &key, [] { throw std::runtime_error("boom"); }});
  EXPECT_THROW(list.Fire(), std::runtime_error);
  // The key finds the throwing entry, so an empty lambda will do. Left in, it would throw again
  // before b is reached.
  list.Remove({nullptr, &key, [] {}});
  list.Add({&b, &Listener::Hit});
  list.Fire();
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

TEST(ObjectLiveness, RefTestsFalseAfterDestroyAndHandlesAreNotReused) {
  auto a = std::make_unique<Listener>("a");
  Ref<Listener> ref(a.get());
  EXPECT_TRUE(ref);
  // Copied while a lives, to ask about the old identity after the object is gone.
  ObjectHandle old = a->handle();
  a.reset();
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
  Listener b("b");  // may reuse the slot, never the generation
  EXPECT_FALSE(Object::IsAlive(old));
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace engine
