// Raising, subscribing and unsubscribing event assets (SimpleEvent), against
// the obvious hand-made forms (a vector of std::function, a vector of plain
// delegates) and against Boost.Signals2 and libsigc++.
//
// Every subscriber is an engine Object (so our liveness test runs as it does in
// the game) and every callback does the same small piece of work in a handler
// the compiler may not inline, whichever list calls it. Each raise is followed by
// ClobberMemory so the list is read afresh, and each benchmark checks afterwards
// that every handler ran as often as it should.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <sigc++/sigc++.h>
#include <boost/signals2/signal.hpp>

#include "bench/support/alloc_counter.h"
#include "framework/core/events.h"
#include "platform/core/callback_list.h"
#include "platform/core/object.h"

namespace {

using engine::Callback;
using MIRN::Systems::Core::Events::SimpleEvent;

// A subscriber. Its handlers add to its own counter through a pointer; the
// template makes as many distinct functions as a benchmark needs (the added
// amount differs so the linker cannot fold them into one).
class Listener : public engine::Object {
 public:
  explicit Listener(int64_t* counter) : counter_(counter) {}

  [[gnu::noinline]] void OnEvent() { ++*counter_; }

  template <int I>
  [[gnu::noinline]] void OnEventN() {
    *counter_ += I + 1;
  }

 private:
  int64_t* counter_;
};

// N listeners, each with its own counter.
struct Listeners {
  explicit Listeners(int n) : counters(static_cast<size_t>(n), 0) {
    for (auto& c : counters) all.push_back(std::make_unique<Listener>(&c));
  }
  Listener* operator[](size_t i) const { return all[i].get(); }
  size_t size() const { return all.size(); }
  int64_t Total() const {
    int64_t sum = 0;
    for (int64_t c : counters) sum += c;
    return sum;
  }

  std::vector<int64_t> counters;
  std::vector<std::unique_ptr<Listener>> all;
};

// Fails the benchmark when the handlers did not run the expected number of times.
void ExpectCalls(benchmark::State& state, const Listeners& listeners, int64_t perRaise) {
  int64_t expected = static_cast<int64_t>(state.iterations()) * perRaise;
  if (listeners.Total() != expected) state.SkipWithError("handlers ran a wrong number of times");
}

// ---- Raising an event: the same handler on N listeners -------------------

void RaiseOurs(benchmark::State& state, int n) {
  Listeners listeners(n);
  SimpleEvent event;
  for (size_t i = 0; i < listeners.size(); ++i)
    event.Subscribe(Callback<>::Bind<&Listener::OnEvent>(listeners[i]));
  benchmark::DoNotOptimize(event);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    event.Invoke();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectCalls(state, listeners, n);
}

// The member function given at run time instead of as a template argument.
void RaiseOursMemberPointer(benchmark::State& state, int n) {
  Listeners listeners(n);
  SimpleEvent event;
  for (size_t i = 0; i < listeners.size(); ++i)
    event.Subscribe(Callback<>(listeners[i], &Listener::OnEvent));
  benchmark::DoNotOptimize(event);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    event.Invoke();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectCalls(state, listeners, n);
}

void RaiseRawLoop(benchmark::State& state, int n) {
  Listeners listeners(n);
  std::vector<std::function<void()>> functions;
  for (size_t i = 0; i < listeners.size(); ++i)
    functions.emplace_back([l = listeners[i]] { l->OnEvent(); });
  benchmark::DoNotOptimize(functions);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    for (auto& f : functions) f();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectCalls(state, listeners, n);
}

void RaiseSignals2(benchmark::State& state, int n) {
  Listeners listeners(n);
  boost::signals2::signal<void()> signal;
  for (size_t i = 0; i < listeners.size(); ++i)
    signal.connect([l = listeners[i]] { l->OnEvent(); });
  benchmark::DoNotOptimize(signal);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    signal();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectCalls(state, listeners, n);
}

void RaiseSigc(benchmark::State& state, int n) {
  Listeners listeners(n);
  sigc::signal<void()> signal;
  for (size_t i = 0; i < listeners.size(); ++i)
    signal.connect(sigc::mem_fun(*listeners[i], &Listener::OnEvent));
  benchmark::DoNotOptimize(signal);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    signal.emit();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectCalls(state, listeners, n);
}

void BM_Event10_Ours(benchmark::State& state) {
  RaiseOurs(state, 10);
}
void BM_Event10_OursMemberPointer(benchmark::State& state) {
  RaiseOursMemberPointer(state, 10);
}
void BM_Event10_RawLoop(benchmark::State& state) {
  RaiseRawLoop(state, 10);
}
void BM_Event10_Signals2(benchmark::State& state) {
  RaiseSignals2(state, 10);
}
void BM_Event10_Sigc(benchmark::State& state) {
  RaiseSigc(state, 10);
}
BENCHMARK(BM_Event10_Ours);
BENCHMARK(BM_Event10_OursMemberPointer);
BENCHMARK(BM_Event10_RawLoop);
BENCHMARK(BM_Event10_Signals2);
BENCHMARK(BM_Event10_Sigc);

// ---- One subscriber against one std::function call ------------------------

void BM_Event1_Ours(benchmark::State& state) {
  RaiseOurs(state, 1);
}
BENCHMARK(BM_Event1_Ours);

void BM_Event1_StdFunction(benchmark::State& state) {
  Listeners listeners(1);
  std::function<void()> function = [l = listeners[0]] { l->OnEvent(); };
  benchmark::DoNotOptimize(function);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    function();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectCalls(state, listeners, 1);
}
BENCHMARK(BM_Event1_StdFunction);

// ---- 100 subscribers, 100 different handlers -------------------------------

constexpr int kDistinct = 100;

// Calls add.template operator()<I>() for I in 0..kDistinct-1.
template <class Add, int... I>
void ForEachDistinct(Add&& add, std::integer_sequence<int, I...>) {
  (add.template operator()<I>(), ...);
}
template <class Add>
void ForEachDistinct(Add&& add) {
  ForEachDistinct(add, std::make_integer_sequence<int, kDistinct>{});
}

// What the handlers add up to in one raise: the sum of I + 1 over all handlers.
constexpr int64_t kDistinctPerRaise = int64_t{kDistinct} * (kDistinct + 1) / 2;

void BM_Event100_Ours(benchmark::State& state) {
  Listeners listeners(kDistinct);
  SimpleEvent event;
  ForEachDistinct(
      [&]<int I>() { event.Subscribe(Callback<>::Bind<&Listener::OnEventN<I>>(listeners[I])); });
  benchmark::DoNotOptimize(event);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    event.Invoke();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectCalls(state, listeners, kDistinctPerRaise);
}
BENCHMARK(BM_Event100_Ours);

void BM_Event100_RawLoop(benchmark::State& state) {
  Listeners listeners(kDistinct);
  std::vector<std::function<void()>> functions;
  ForEachDistinct(
      [&]<int I>() { functions.emplace_back([l = listeners[I]] { l->template OnEventN<I>(); }); });
  benchmark::DoNotOptimize(functions);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    for (auto& f : functions) f();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectCalls(state, listeners, kDistinctPerRaise);
}
BENCHMARK(BM_Event100_RawLoop);

// ---- Unsubscribe one of 100 and subscribe it again -------------------------
//
// Which subscriber goes and comes back follows one fixed pseudo-random order,
// the same for every contender, so its position in the list varies as it would
// in a game (always taking the first or the last would flatter a linear search).

constexpr int kResubscribed = 100;

const std::array<uint8_t, 1024>& ResubscribeOrder() {
  static const std::array<uint8_t, 1024> order = [] {
    std::array<uint8_t, 1024> o{};
    uint32_t x = 12345;
    for (auto& v : o) {
      x = x * 1664525u + 1013904223u;
      v = static_cast<uint8_t>((x >> 16) % kResubscribed);
    }
    return o;
  }();
  return order;
}

void BM_Resubscribe100_Ours(benchmark::State& state) {
  Listeners listeners(kResubscribed);
  SimpleEvent event;
  std::vector<Callback<>> callbacks;
  for (size_t i = 0; i < listeners.size(); ++i) {
    callbacks.push_back(Callback<>::Bind<&Listener::OnEvent>(listeners[i]));
    event.Subscribe(callbacks.back());
  }
  const auto& order = ResubscribeOrder();
  size_t next = 0;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    const Callback<>& callback = callbacks[order[next++ & 1023]];
    event.Unsubscribe(callback);
    event.Subscribe(callback);
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  event.Invoke();
  if (listeners.Total() != kResubscribed) state.SkipWithError("a subscriber was lost");
}
BENCHMARK(BM_Resubscribe100_Ours);

// The event's callback list alone, without the event's record of Subscribe
// calls: shows what that record costs.
void BM_Resubscribe100_CallbackList(benchmark::State& state) {
  Listeners listeners(kResubscribed);
  engine::CallbackList<> list;
  std::vector<Callback<>> callbacks;
  for (size_t i = 0; i < listeners.size(); ++i) {
    callbacks.push_back(Callback<>::Bind<&Listener::OnEvent>(listeners[i]));
    list.Add(callbacks.back());
  }
  const auto& order = ResubscribeOrder();
  size_t next = 0;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    const Callback<>& callback = callbacks[order[next++ & 1023]];
    list.RemoveAll(callback);
    list.Add(callback);
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  list.Fire();
  if (listeners.Total() != kResubscribed) state.SkipWithError("a subscriber was lost");
}
BENCHMARK(BM_Resubscribe100_CallbackList);

// The hand-made form: a vector of (object, function) pairs compared as a whole,
// held to Unsubscribe's contract: every equal entry goes, so every entry is
// looked at (stopping at the first match would do about half the work).
struct PlainDelegate {
  void* object;
  void (*call)(void*);
  friend bool operator==(const PlainDelegate&, const PlainDelegate&) = default;
};

void CallOnEvent(void* listener) {
  static_cast<Listener*>(listener)->OnEvent();
}

void BM_Resubscribe100_Vector(benchmark::State& state) {
  Listeners listeners(kResubscribed);
  std::vector<PlainDelegate> delegates;
  std::vector<PlainDelegate> list;
  for (size_t i = 0; i < listeners.size(); ++i) {
    delegates.push_back({listeners[i], &CallOnEvent});
    list.push_back(delegates.back());
  }
  const auto& order = ResubscribeOrder();
  size_t next = 0;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    const PlainDelegate& delegate = delegates[order[next++ & 1023]];
    std::erase(list, delegate);
    list.push_back(delegate);
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  for (const auto& d : list) d.call(d.object);
  if (listeners.Total() != kResubscribed) state.SkipWithError("a subscriber was lost");
}
BENCHMARK(BM_Resubscribe100_Vector);

// The peers cannot remove by equality; they get their fastest way instead,
// disconnecting through the connection kept from connect.
void BM_Resubscribe100_Signals2(benchmark::State& state) {
  Listeners listeners(kResubscribed);
  boost::signals2::signal<void()> signal;
  std::vector<boost::signals2::connection> connections;
  auto slot = [&](size_t i) { return [l = listeners[i]] { l->OnEvent(); }; };
  for (size_t i = 0; i < listeners.size(); ++i) connections.push_back(signal.connect(slot(i)));
  const auto& order = ResubscribeOrder();
  size_t next = 0;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    size_t i = order[next++ & 1023];
    connections[i].disconnect();
    connections[i] = signal.connect(slot(i));
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  signal();
  if (listeners.Total() != kResubscribed) state.SkipWithError("a subscriber was lost");
}
BENCHMARK(BM_Resubscribe100_Signals2);

void BM_Resubscribe100_Sigc(benchmark::State& state) {
  Listeners listeners(kResubscribed);
  sigc::signal<void()> signal;
  std::vector<sigc::connection> connections;
  for (size_t i = 0; i < listeners.size(); ++i)
    connections.push_back(signal.connect(sigc::mem_fun(*listeners[i], &Listener::OnEvent)));
  const auto& order = ResubscribeOrder();
  size_t next = 0;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    size_t i = order[next++ & 1023];
    connections[i].disconnect();
    connections[i] = signal.connect(sigc::mem_fun(*listeners[i], &Listener::OnEvent));
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  signal.emit();
  if (listeners.Total() != kResubscribed) state.SkipWithError("a subscriber was lost");
}
BENCHMARK(BM_Resubscribe100_Sigc);

}  // namespace
