/*
 * Checks that Subscriptions remembers the callbacks it added and takes exactly those out again on
 * Clear. A source offers two callback lists and an event behind its own Subscribe pair, and
 * listeners write each call to a shared log. Everything is fired once before Clear and once after,
 * so the second log shows what was left.
 */
#include "platform/core/subscriptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using Log = std::vector<std::string>;

struct Source : Object {
  CallbackList<int> changed;
  CallbackList<> plain;
  // The shape of an event asset: its own pair, removing every equal entry.
  CallbackList<> event;
  void Subscribe(const Callback<>& c) { event.Add(c); }
  void Unsubscribe(const Callback<>& c) { event.RemoveAll(c); }
};

struct Listener : Object {
  Log* log = nullptr;
  void Changed(int v) { log->push_back("changed" + std::to_string(v)); }
  void Plain() { log->push_back("plain"); }
  void Event() { log->push_back("event"); }
};

TEST(Subscriptions, ClearTakesOutWhatWasAddedAndOnlyThat) {
  Log log;
  Source source;
  Listener me, other;
  me.log = other.log = &log;
  source.plain.Add({&other, &Listener::Plain});

  Subscriptions subs;
  subs.Add(source, source.changed, Callback<int>{&me, &Listener::Changed});
  subs.Add(source, source.plain, Callback<>{&me, &Listener::Plain});
  subs.Subscribe(&source, Callback<>{&me, &Listener::Event});
  // The null source leaves no entry, hence a size of 3 after four calls.
  subs.Subscribe<Source>(nullptr, Callback<>{&me, &Listener::Event});  // skipped
  EXPECT_EQ(subs.size(), 3u);
  source.changed.Fire(1);
  source.plain.Fire();
  source.event.Fire();
  EXPECT_EQ(log, (Log{"changed1", "plain", "plain", "event"}));

  subs.Clear();
  EXPECT_TRUE(subs.empty());
  log.clear();
  source.changed.Fire(2);
  source.plain.Fire();
  source.event.Fire();
  EXPECT_EQ(log, (Log{"plain"})) << "the other listener keeps its entry";
}

TEST(Subscriptions, ClearSkipsListsWhoseOwnerIsGone) {
  Listener me;
  Subscriptions subs;
  {
    auto source = std::make_unique<Source>();
    subs.Add(*source, source->plain, Callback<>{&me, &Listener::Plain});
    // The mark is set while the source still exists; the closing brace then frees it, and Clear
    // runs with the list already gone.
    ObjectLiveness::MarkDestroyed(*source);
    // The list is freed with its owner; Clear must not reach it.
  }
  subs.Clear();
  EXPECT_TRUE(subs.empty());
}

}  // namespace
}  // namespace engine
