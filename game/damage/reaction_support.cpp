/*
 * Holds the checks that reactions run from their Validate, which report and change nothing, and
 * the null-tolerant step that places a pooled effect.
 */
#include "game/damage/reaction_support.h"

#include <string>

#include "game/damage/damageable.h"
#include "platform/scene/entity.h"
#include "platform/scene/transform.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

void CheckOwnDamageable(const engine::Component& reaction, std::string_view type,
                        engine::ContentReport& report) {
  // Searches the entity itself, because during validation a reaction's own reference may not have
  // been looked up yet.
  if (!reaction.GetComponent<Damageable>())
    report.Error(reaction.entity().path(), std::string(type) + " needs a Damageable on its entity");
}

void CheckRequired(bool present, const engine::Component& reaction, std::string_view type,
                   std::string_view field, engine::ContentReport& report) {
  if (!present)
    report.Error(reaction.entity().path(),
                 std::string(type) + " needs its \"" + std::string(field) + "\"");
}

void PlaceEffect(MIRN::Systems::Pools::TransformPool* pool, const engine::Vec3& position) {
  if (!pool) return;
  // An empty result is skipped, so that hit simply shows no effect.
  if (engine::Transform* effect = pool->GetObject()) effect->SetPosition(position);
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage
