// 1,000 damageables each hit once per frame, with the whole reaction set on
// each: a hit flash (one renderer of two slots), a scale pulse, a health
// variable and a health bar (a slider). Ours (the separately authored
// reaction components on the damageable's hit list) against the same work
// written four other ways, writing to the same kinds of objects:
//   HandLoop           one loop over plain structs: the health lowered, both
//                      slots put in the hit material, the restore deadline
//                      moved to 0.1 s later (checked after each frame), the
//                      pulse started again from its base, the variable and
//                      the slider written; after the frame, each running
//                      pulse's scale written for its time
//   VirtualComponents  a classic engine's components: the damageable calls
//                      each reaction through a virtual OnHit, kept in a
//                      vector, and the world updates every component
//                      through a virtual Update each frame
//   Sigc, Signals2     the reactions connected to the damageable's
//                      libsigc++ or Boost.Signals2 signal; the frame's pulse
//                      and restore work is the hand loop's
// The pulse (out in 0.1 s and back in 0.1 s, OutQuad) is restarted in place
// by every hit; its scale is the transform's. Each iteration is one frame of
// the engine (clock, scheduler, tweens). The health is large enough that no
// target dies while measured, so the flash never restores and each hit moves
// its deadline again.
#include <memory>
#include <vector>

#include <sigc++/sigc++.h>
#include <boost/signals2/signal.hpp>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "framework/variables/typed_variables.h"
#include "game/damage/damageable.h"
#include "game/damage/health_displays.h"
#include "game/damage/hit_reactions.h"
#include "platform/engine/engine.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/slider.h"

namespace {

using MIRN::Systems::Core::ReactiveVariables::FloatVariable;
using mirn_project_base::mirn_game::Scripts::Damage::Damageable;
using mirn_project_base::mirn_game::Scripts::Damage::DamageableHealthBar;
using mirn_project_base::mirn_game::Scripts::Damage::DamageableHealthVariable;
using mirn_project_base::mirn_game::Scripts::Damage::DamageableHitMaterialEffect;
using mirn_project_base::mirn_game::Scripts::Damage::DamageableHitScaleEffect;

constexpr int kCount = 1'000;
constexpr float kHealth = 1e7f;  // whole numbers stay exact; nobody dies
constexpr float kRestoreDelay = 0.1f;
constexpr float kPulseDuration = 0.1f;  // each way
const engine::Vec3 kPulse{0.2f, 0.2f, 0.2f};

class BenchTarget : public Damageable {
 public:
  BenchTarget() { _health = kHealth; }
};

// What both sides share: per target an entity with a two-slot renderer and
// a slider, and a health variable. `more` adds a side's own components to
// each entity as it is made, the way a template's copy keeps a target's
// objects together.
struct Targets {
  engine::Engine engine;
  engine::Material normal, hit;
  std::vector<std::unique_ptr<FloatVariable>> variables;
  std::vector<engine::Entity*> entities;
  std::vector<engine::MeshRenderer*> renderers;
  std::vector<engine::ui::Slider*> sliders;

  template <class More>
  explicit Targets(More&& more) {
    for (int i = 0; i < kCount; ++i) {
      engine::Entity* e = engine.scene().CreateEntity("Target");
      e->SetActive(false);
      auto* renderer = e->AddComponent<engine::MeshRenderer>();
      renderer->SetSharedMaterials({&normal, &normal});
      auto* slider = e->AddComponent<engine::ui::Slider>();
      slider->SetMaxValue(kHealth);
      slider->SetValue(kHealth);
      variables.push_back(std::make_unique<FloatVariable>());
      entities.push_back(e);
      renderers.push_back(renderer);
      sliders.push_back(slider);
      more(*this, i);
      e->SetActive(true);
    }
  }

  // One frame, as far as the flash's restore and the pulse are concerned.
  void Frame() {
    engine.clock().Tick();
    const engine::Ticks now = engine.clock().now();
    engine.scheduler().BeginFrame(now);
    engine.tweens().BeginFrame();
    engine.scheduler().RunUpdate(now);
    engine.tweens().UpdateTicks(engine.clock().deltaTicks());
  }
  engine::Ticks now() { return engine.clock().now(); }

  // What every contender must have done after `frames` frames of hits.
  bool AllLanded(int64_t frames, float health) const {
    const float expected = kHealth - static_cast<float>(frames);
    const engine::Vec3 scale = entities[kCount - 1]->transform().localScale();
    return health == expected && variables[0]->Value() == expected &&
           sliders[kCount - 1]->value() == expected && renderers[0]->sharedMaterial() == &hit &&
           renderers[kCount - 1]->sharedMaterials()[1].get() == &hit && scale.x > 1 &&
           scale.x < 1 + kPulse.x;
  }
};

inline float OutQuad(float t) {
  return 1.0f - (1.0f - t) * (1.0f - t);
}

// The hand-made pulse and flash restore the contenders other than ours share:
// a pulse is a start time (or none) and the base scale it began at.
struct HandPulse {
  engine::Ref<engine::Transform> transform;
  engine::Vec3 base;
  engine::Ticks start = -1;

  void Restart(engine::Ticks now) {
    engine::Transform* t = transform.get();
    if (!t) return;
    if (start >= 0)
      t->SetLocalScale(base);  // the running one ends where it began
    else
      base = t->localScale();
    start = now;
  }
  void Update(engine::Ticks now) {
    if (start < 0) return;
    engine::Transform* t = transform.get();
    if (!t) return;
    const float elapsed = static_cast<float>(engine::TicksToSeconds(now - start));
    if (elapsed >= 2 * kPulseDuration) {
      t->SetLocalScale(base);
      start = -1;
      return;
    }
    const float out = elapsed < kPulseDuration ? elapsed / kPulseDuration
                                               : (2 * kPulseDuration - elapsed) / kPulseDuration;
    t->SetLocalScale(base + kPulse * OutQuad(out));
  }
};

struct HandFlash {
  engine::Ref<engine::MeshRenderer> renderer;
  engine::Material* normal = nullptr;
  engine::Material* hit = nullptr;
  engine::Ticks restoreAt = -1;

  void Hit(engine::Ticks now) {
    if (engine::MeshRenderer* r = renderer.get())
      for (size_t slot = 0, n = r->slotCount(); slot < n; ++slot) r->SetSharedMaterialAt(slot, hit);
    restoreAt = now + engine::FloatSecondsToTicks(kRestoreDelay);
  }
  void Update(engine::Ticks now) {
    if (restoreAt < 0 || restoreAt > now) return;
    restoreAt = -1;
    if (engine::MeshRenderer* r = renderer.get())
      for (size_t slot = 0, n = r->slotCount(); slot < n; ++slot)
        r->SetSharedMaterialAt(slot, normal);
  }
};

void BM_Damage1000Hits_Ours(benchmark::State& state) {
  std::vector<Damageable*> damageables;
  Targets t([&damageables](Targets& made, int i) {
    engine::Entity* e = made.entities[i];
    auto* damageable = e->AddComponent<BenchTarget>();
    auto* flash = e->AddComponent<DamageableHitMaterialEffect>();
    flash->_renderers = {made.renderers[i]};
    flash->_material = &made.hit;
    e->AddComponent<DamageableHitScaleEffect>()->_relativeScale = kPulse;
    e->AddComponent<DamageableHealthVariable>()->_variable = made.variables[i].get();
    auto* bar = e->AddComponent<DamageableHealthBar>();
    bar->_damageable = damageable;
    bar->_slider = made.sliders[i];
    damageables.push_back(damageable);
  });
  // One frame of hits before measuring: each target's first pulse and
  // restore are made then (the tween and routine storage grows to its size).
  for (Damageable* d : damageables) d->TakeDamage(1);
  t.Frame();
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    for (Damageable* d : damageables) d->TakeDamage(1);
    t.Frame();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  if (!t.AllLanded(static_cast<int64_t>(state.iterations()) + 1, damageables[0]->Health()))
    state.SkipWithError("the hits did not all land");
}

// Game code of this engine holds what can die through Ref and skips it once
// it is gone, as the reactions do; so does every contender here.
void BM_Damage1000Hits_HandLoop(benchmark::State& state) {
  Targets t([](Targets&, int) {});
  struct Target {
    float health = kHealth;
    HandFlash flash;
    HandPulse pulse;
    engine::Ref<FloatVariable> variable;
    engine::Ref<engine::ui::Slider> slider;
  };
  std::vector<Target> targets(kCount);
  for (int i = 0; i < kCount; ++i) {
    targets[i].flash = {t.renderers[i], &t.normal, &t.hit};
    targets[i].pulse.transform = &t.entities[i]->transform();
    targets[i].variable = t.variables[i].get();
    targets[i].slider = t.sliders[i];
  }
  t.Frame();
  benchmark::DoNotOptimize(targets.data());
  for (auto _ : state) {
    const engine::Ticks now = t.now();
    for (Target& target : targets) {
      target.health -= 1;
      target.flash.Hit(now);
      target.pulse.Restart(now);
      if (FloatVariable* v = target.variable.get()) v->SetValue(target.health);
      if (engine::ui::Slider* s = target.slider.get()) s->SetValue(target.health);
    }
    t.Frame();
    const engine::Ticks after = t.now();
    for (Target& target : targets) {
      target.flash.Update(after);
      target.pulse.Update(after);
    }
    benchmark::ClobberMemory();
  }
  if (!t.AllLanded(static_cast<int64_t>(state.iterations()), targets[0].health))
    state.SkipWithError("the hits did not all land");
}

// A classic engine's components: each reaction is an object with a virtual
// OnHit, the damageable keeps its listeners in a vector, and the world
// updates every component through a virtual Update.
namespace classic {

struct Component {
  virtual ~Component() = default;
  virtual void OnHit(float /*health*/) {}
  virtual void Update(engine::Ticks /*now*/) {}
};

struct Damageable : Component {
  float health = kHealth;
  std::vector<Component*> listeners;
  void TakeDamage(int damage) {
    health -= static_cast<float>(damage);
    for (Component* c : listeners) c->OnHit(health);
  }
};

struct Flash : Component {
  HandFlash flash;
  engine::Ticks* now = nullptr;
  void OnHit(float) override { flash.Hit(*now); }
  void Update(engine::Ticks t) override { flash.Update(t); }
};

struct Pulse : Component {
  HandPulse pulse;
  engine::Ticks* now = nullptr;
  void OnHit(float) override { pulse.Restart(*now); }
  void Update(engine::Ticks t) override { pulse.Update(t); }
};

struct HealthVariable : Component {
  engine::Ref<FloatVariable> variable;
  void OnHit(float health) override {
    if (FloatVariable* v = variable.get()) v->SetValue(health);
  }
};

struct HealthBar : Component {
  engine::Ref<engine::ui::Slider> slider;
  void OnHit(float health) override {
    if (engine::ui::Slider* s = slider.get()) s->SetValue(health);
  }
};

}  // namespace classic

void BM_Damage1000Hits_VirtualComponents(benchmark::State& state) {
  Targets t([](Targets&, int) {});
  engine::Ticks now = 0;
  std::vector<std::unique_ptr<classic::Component>> world;  // every component, updated each frame
  std::vector<classic::Damageable*> damageables;
  for (int i = 0; i < kCount; ++i) {
    auto damageable = std::make_unique<classic::Damageable>();
    auto flash = std::make_unique<classic::Flash>();
    flash->flash = {t.renderers[i], &t.normal, &t.hit};
    flash->now = &now;
    auto pulse = std::make_unique<classic::Pulse>();
    pulse->pulse.transform = &t.entities[i]->transform();
    pulse->now = &now;
    auto variable = std::make_unique<classic::HealthVariable>();
    variable->variable = t.variables[i].get();
    auto bar = std::make_unique<classic::HealthBar>();
    bar->slider = t.sliders[i];
    damageable->listeners = {flash.get(), pulse.get(), variable.get(), bar.get()};
    damageables.push_back(damageable.get());
    world.push_back(std::move(damageable));
    world.push_back(std::move(flash));
    world.push_back(std::move(pulse));
    world.push_back(std::move(variable));
    world.push_back(std::move(bar));
  }
  t.Frame();
  benchmark::DoNotOptimize(world.data());
  for (auto _ : state) {
    now = t.now();
    for (classic::Damageable* d : damageables) d->TakeDamage(1);
    t.Frame();
    const engine::Ticks after = t.now();
    for (auto& c : world) c->Update(after);
    benchmark::ClobberMemory();
  }
  if (!t.AllLanded(static_cast<int64_t>(state.iterations()), damageables[0]->health))
    state.SkipWithError("the hits did not all land");
}

// The reactions of one target as signal slots; the frame's pulse and
// restore work is a loop over them, as the hand loop's.
struct SlotTarget {
  float health = kHealth;
  HandFlash flash;
  HandPulse pulse;
  engine::Ref<FloatVariable> variable;
  engine::Ref<engine::ui::Slider> slider;
  const engine::Ticks* now = nullptr;

  void Flash(float) { flash.Hit(*now); }
  void Pulse(float) { pulse.Restart(*now); }
  void Variable(float left) {
    if (FloatVariable* v = variable.get()) v->SetValue(left);
  }
  void Bar(float left) {
    if (engine::ui::Slider* s = slider.get()) s->SetValue(left);
  }
};

template <class Signal, class Connect>
void SignalTargets(benchmark::State& state, Connect&& connect) {
  Targets t([](Targets&, int) {});
  engine::Ticks now = 0;
  std::vector<SlotTarget> targets(kCount);
  std::vector<Signal> onHit(kCount);
  for (int i = 0; i < kCount; ++i) {
    SlotTarget& target = targets[i];
    target.flash = {t.renderers[i], &t.normal, &t.hit};
    target.pulse.transform = &t.entities[i]->transform();
    target.variable = t.variables[i].get();
    target.slider = t.sliders[i];
    target.now = &now;
    connect(onHit[i], target);
  }
  t.Frame();
  benchmark::DoNotOptimize(targets.data());
  for (auto _ : state) {
    now = t.now();
    for (int i = 0; i < kCount; ++i) {
      targets[i].health -= 1;
      onHit[i](targets[i].health);
    }
    t.Frame();
    const engine::Ticks after = t.now();
    for (SlotTarget& target : targets) {
      target.flash.Update(after);
      target.pulse.Update(after);
    }
    benchmark::ClobberMemory();
  }
  if (!t.AllLanded(static_cast<int64_t>(state.iterations()), targets[0].health))
    state.SkipWithError("the hits did not all land");
}

void BM_Damage1000Hits_Sigc(benchmark::State& state) {
  SignalTargets<sigc::signal<void(float)>>(state, [](auto& signal, SlotTarget& target) {
    signal.connect(sigc::mem_fun(target, &SlotTarget::Flash));
    signal.connect(sigc::mem_fun(target, &SlotTarget::Pulse));
    signal.connect(sigc::mem_fun(target, &SlotTarget::Variable));
    signal.connect(sigc::mem_fun(target, &SlotTarget::Bar));
  });
}

void BM_Damage1000Hits_Signals2(benchmark::State& state) {
  SignalTargets<boost::signals2::signal<void(float)>>(state, [](auto& signal, SlotTarget& target) {
    signal.connect([&target](float h) { target.Flash(h); });
    signal.connect([&target](float h) { target.Pulse(h); });
    signal.connect([&target](float h) { target.Variable(h); });
    signal.connect([&target](float h) { target.Bar(h); });
  });
}

BENCHMARK(BM_Damage1000Hits_Ours);
BENCHMARK(BM_Damage1000Hits_HandLoop);
BENCHMARK(BM_Damage1000Hits_VirtualComponents);
BENCHMARK(BM_Damage1000Hits_Sigc);
BENCHMARK(BM_Damage1000Hits_Signals2);

}  // namespace
