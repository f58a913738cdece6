// The dispatcher under load from other threads. Built and run under
// ThreadSanitizer by the tsan preset (and plainly by the other presets).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/core/core_types.h"
#include "framework/core/dispatcher.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::Utility {
namespace {

// Eight threads post numbered items while the main thread drains them frame
// by frame and creates entities, so the object table grows (and moves) under
// the posts. The threads start before the first update.
TEST(DispatcherThreads, EveryItemOfEveryThreadRunsOnceInPostingOrder) {
  constexpr int kThreads = 8;
  constexpr int kItems = 100'000;
  constexpr int kEntitiesPerFrame = 64;
  constexpr int kMostEntities = 20'000;

  Core::RegisterCoreTypes(engine::TypeRegistry::Global());
  engine::ScopedConsoleCapture console;  // a dropped post warns
  engine::Engine engine;
  engine.scene().CreateEntity("Dispatcher")->AddComponent<Dispatcher>();

  // Written by the items, which run on the main thread only.
  std::vector<int> next(kThreads, 0);
  int outOfOrder = 0;
  std::atomic<int> dropped = 0;
  std::atomic<int> threadsDone = 0;

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kItems; ++i)
        if (!Dispatcher::Post([&next, &outOfOrder, t, i] {
              if (next[t]++ != i) ++outOfOrder;
            }))
          ++dropped;
      ++threadsDone;
    });

  int entities = 0;
  for (bool last = false; !last;) {
    // Everything the threads posted before this check is drained below.
    last = threadsDone == kThreads;
    for (int i = 0; i < kEntitiesPerFrame && entities < kMostEntities; ++i, ++entities)
      engine.scene().CreateEntity("Filler");
    engine.Tick();
  }
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(dropped, 0);
  EXPECT_TRUE(console.texts().empty());
  EXPECT_EQ(outOfOrder, 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kItems) << "thread " << t;
}

}  // namespace
}  // namespace MIRN::Systems::Utility
