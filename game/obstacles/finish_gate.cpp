/*
 * Swaps a barrier for a finish trigger when a boss dies. Both the state found on enabling and the
 * later death go through Show, which keeps the two entities opposite: one is active exactly when
 * the other is not.
 */
#include "game/obstacles/finish_gate.h"

#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

void FinishGate::Describe(engine::TypeBuilder<FinishGate>& t) {
  t.Field("_boss", &FinishGate::_boss, "The boss whose death opens the gate");
  t.Field("_barrier", &FinishGate::_barrier, "Shown while the gate is shut");
  t.Field("_finish", &FinishGate::_finish, "The finish trigger, live once the gate is open");
}

void FinishGate::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_barrier) report.Error(where, "FinishGate needs its \"_barrier\"");
  if (!_finish) report.Error(where, "FinishGate needs its \"_finish\"");
}

void FinishGate::OnEnabled() {
  auto* boss = _boss.get();
  if (boss)
    subscriptions().Add(*boss, boss->onDeath,
                        engine::Callback<>::Bind<&FinishGate::OnBossDeath>(this));
  // Read afresh at each enabling, so a death that came while the gate was disabled still opens it.
  Show(!boss || boss->IsDead());
}

void FinishGate::Show(bool open) {
  // Traced only on the change from shut to open, so opening again writes nothing.
  if (open && !open_ && engine::Trace::enabled())
    engine::Trace::Write("gate " + entity().path() + " open");
  open_ = open;
  if (auto* barrier = _barrier.get()) barrier->SetActive(!open);
  if (auto* finish = _finish.get()) finish->SetActive(open);
}

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles
