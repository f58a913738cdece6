/*
 * Declares a coin's fields to reflection, checks them as content, and carries out the pickup when
 * a collider enters the trigger. The whole pickup runs inside that one callback: the coin goes
 * inactive, the counter is written, then the effect and the notifications follow.
 */
#include "game/obstacles/pickups.h"

#include <string>

#include "game/obstacles/obstacles.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/physics/collider.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

void CoinPickup::Describe(engine::TypeBuilder<CoinPickup>& t) {
  t.Field("_coins", &CoinPickup::_coins, "The coin counter the pickup adds to",
          engine::ReferenceRole::Writes);
  t.Field("_pickedUp", &CoinPickup::_pickedUp, "Raised when the coin is taken (optional)",
          engine::ReferenceRole::Raises);
  t.Field("_effectPool", &CoinPickup::_effectPool,
          "Pool of the effect put where the coin is taken (optional)");
  t.Field("_value", &CoinPickup::_value, "Coins added, 1 to 1000");
}

void CoinPickup::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_coins) report.Error(where, "CoinPickup needs its \"_coins\" counter");
  if (_value < 1 || _value > 1000)
    report.Error(where, "CoinPickup: \"_value\" is 1 to 1000, got " + std::to_string(_value));
  auto* collider = entity().GetComponent<engine::Collider>();
  if (!collider || !collider->isTrigger())
    report.Error(where, "CoinPickup needs a trigger collider on its entity");
}

void CoinPickup::OnTriggerEnter(engine::Collider& other) {
  // The active check turns away a second body part whose enter call arrives after the first took
  // the coin. The tag is read from the collider's own entity.
  if (!entity().activeInHierarchy() || !other.entity().CompareTag(kPlayerTag)) return;
  // Done before the counter changes, so whatever its listeners or the events set off already finds
  // the coin taken.
  entity().SetActive(false);
  if (auto* coins = _coins.get()) coins->SetValue(coins->Value() + _value);
  if (engine::Trace::enabled())
    engine::Trace::Write("coin " + entity().path() + " picked up (+" + std::to_string(_value) +
                         ")");
  // A pool that hands out nothing just means no effect; the notifications below still go out.
  if (auto* pool = _effectPool.get())
    if (engine::Transform* effect = pool->GetObject()) effect->SetPosition(transform().position());
  onPickedUp.Fire(_value);
  if (auto* picked = _pickedUp.get()) picked->Invoke();
}

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles
