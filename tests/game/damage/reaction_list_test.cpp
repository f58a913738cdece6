#include "game/damage/reaction_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace mirn_project_base::mirn_game::Scripts::Damage {
namespace {

// Two reaction types that log their calls; a reaction may act on the list
// while it is called (`during`).
struct Log {
  std::vector<std::string> calls;
};
struct alignas(8) Flash {
  std::string name;
  Log* log;
  std::function<void()> during;
  void OnHit(int damage) {
    log->calls.push_back(name + " " + std::to_string(damage));
    if (during) during();
  }
};
struct alignas(8) Pulse : Flash {};

struct HitCall {
  template <class Reaction>
  static void On(Reaction* reaction, int damage) {
    reaction->OnHit(damage);
  }
};
using List = ReactionList<HitCall, Flash, Pulse>;

TEST(ReactionList, CallsEachReactionWithItsOwnTypeInTheOrderTheyJoined) {
  Log log;
  Flash a{"flash a", &log, {}};
  Pulse b{{"pulse b", &log, {}}};
  Flash c{"flash c", &log, {}};
  List list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Add(&a);  // twice: called twice
  list.Fire(3);
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"flash a 3", "pulse b 3", "flash c 3", "flash a 3"}));

  log.calls.clear();
  list.Remove(&a);  // the latest of the two
  list.Remove(&b);
  list.Remove(&b);  // not there any more: nothing
  list.Fire(1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"flash a 1", "flash c 1"}));
  EXPECT_EQ(list.size(), 2u);
}

// Beyond the entries kept inline the list moves to the heap, also in the
// middle of a fire (a reaction that makes another join), which then goes on
// over the moved entries; the one that joined is called from the next fire.
TEST(ReactionList, GrowsPastItsInlineEntriesEvenWhileFiring) {
  Log log;
  std::vector<Flash> flashes(List::kInline);
  List list;
  for (size_t i = 0; i < flashes.size(); ++i) {
    flashes[i] = {"flash " + std::to_string(i), &log, {}};
    list.Add(&flashes[i]);
  }
  Pulse late{{"late", &log, {}}};
  flashes[0].during = [&] { list.Add(&late); };
  list.Fire(2);
  ASSERT_EQ(log.calls.size(), flashes.size()) << "the one that joined waits for the next fire";
  EXPECT_EQ(log.calls.back(), "flash " + std::to_string(flashes.size() - 1) + " 2");

  log.calls.clear();
  flashes[0].during = nullptr;
  list.Fire(2);
  ASSERT_EQ(log.calls.size(), flashes.size() + 1);
  EXPECT_EQ(log.calls.back(), "late 2");
}

// A reaction that leaves during a fire (one disabled by an earlier one) is
// not called after it left; the others keep their places, and the list is
// closed up once the outermost fire is over, also after a nested fire.
TEST(ReactionList, OneThatLeavesDuringAFireIsNotCalledAfterItLeft) {
  Log log;
  Flash first{"first", &log, {}};
  Pulse second{{"second", &log, {}}};
  Flash third{"third", &log, {}};
  List list;
  list.Add(&first);
  list.Add(&second);
  list.Add(&third);
  bool nested = false;
  first.during = [&] {
    list.Remove(&second);
    if (!nested) {
      nested = true;
      list.Fire(9);  // a reaction that hits again
    }
  };
  list.Fire(1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"first 1", "first 9", "third 9", "third 1"}));
  EXPECT_EQ(list.size(), 2u) << "closed up after the outer fire";

  log.calls.clear();
  first.during = [&] { list.Remove(&first); };  // leaves in its own call
  list.Fire(4);
  list.Fire(5);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"first 4", "third 4", "third 5"}));
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Damage
