// 1,000 damageables each hit once per frame, with a hit flash (one renderer
// of two slots), a health variable and a health bar (a slider) on each,
// against a hand-written loop doing the same writes to the same kinds of
// objects: the health lowered, both slots put in the hit material, the
// restore deadline moved to 0.1 s later (a deadline per target checked
// after each frame, where ours puts off its restore routine), the variable
// and the slider written. Both run in an engine ticked once per iteration; the
// health is large enough that no target dies while measured, so the flash
// never restores and each hit moves the deadline again.
#include <memory>
#include <vector>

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

constexpr int kCount = 1'000;
constexpr float kHealth = 1e7f;  // whole numbers stay exact; nobody dies
constexpr float kRestoreDelay = 0.1f;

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

  // One frame, as far as the flash's restore is concerned.
  void Frame() {
    engine.clock().Tick();
    const engine::Ticks now = engine.clock().now();
    engine.scheduler().BeginFrame(now);
    engine.scheduler().RunUpdate(now);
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
    e->AddComponent<DamageableHealthVariable>()->_variable = made.variables[i].get();
    auto* bar = e->AddComponent<DamageableHealthBar>();
    bar->_damageable = damageable;
    bar->_slider = made.sliders[i];
    damageables.push_back(damageable);
  });
  t.Frame();
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    for (Damageable* d : damageables) d->TakeDamage(1);
    t.Frame();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  const float expected = kHealth - static_cast<float>(state.iterations());
  if (damageables[0]->Health() != expected || t.variables[0]->Value() != expected ||
      t.sliders[kCount - 1]->value() != expected || t.renderers[0]->sharedMaterial() != &t.hit)
    state.SkipWithError("the hits did not all land");
}

// Game code of this engine holds what can die through Ref and skips it once
// it is gone, as the reactions do; so does the hand-written loop.
void BM_Damage1000Hits_HandLoop(benchmark::State& state) {
  Targets t([](Targets&, int) {});
  struct Target {
    float health = kHealth;
    engine::Ticks restoreAt = -1;
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Ref<FloatVariable> variable;
    engine::Ref<engine::ui::Slider> slider;
  };
  std::vector<Target> targets(kCount);
  for (int i = 0; i < kCount; ++i) {
    targets[i].renderer = t.renderers[i];
    targets[i].variable = t.variables[i].get();
    targets[i].slider = t.sliders[i];
  }
  const engine::Ticks delay = engine::FloatSecondsToTicks(kRestoreDelay);
  t.Frame();
  benchmark::DoNotOptimize(targets.data());
  for (auto _ : state) {
    const engine::Ticks now = t.engine.scheduler().now();
    for (Target& target : targets) {
      target.health -= 1;
      if (engine::MeshRenderer* r = target.renderer.get())
        for (size_t slot = 0, n = r->slotCount(); slot < n; ++slot)
          r->SetSharedMaterialAt(slot, &t.hit);
      target.restoreAt = now + delay;
      if (FloatVariable* v = target.variable.get()) v->SetValue(target.health);
      if (engine::ui::Slider* s = target.slider.get()) s->SetValue(target.health);
    }
    t.Frame();
    const engine::Ticks after = t.engine.scheduler().now();
    for (Target& target : targets) {
      if (target.restoreAt < 0 || target.restoreAt > after) continue;
      target.restoreAt = -1;
      if (engine::MeshRenderer* r = target.renderer.get())
        for (size_t slot = 0, n = r->slotCount(); slot < n; ++slot)
          r->SetSharedMaterialAt(slot, &t.normal);
    }
    benchmark::ClobberMemory();
  }
  const float expected = kHealth - static_cast<float>(state.iterations());
  if (targets[0].health != expected || t.variables[0]->Value() != expected ||
      t.sliders[kCount - 1]->value() != expected || t.renderers[0]->sharedMaterial() != &t.hit)
    state.SkipWithError("the hits did not all land");
}

BENCHMARK(BM_Damage1000Hits_Ours);
BENCHMARK(BM_Damage1000Hits_HandLoop);

}  // namespace
