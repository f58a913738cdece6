// What the damage reactions share: the content checks of their references
// and the placing of a pooled effect.
#pragma once

#include <string_view>

#include "framework/pools/object_pool.h"
#include "platform/core/content_report.h"
#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

// An error naming the entity path unless the component's entity has a
// Damageable: "TYPE needs a Damageable on its entity".
void CheckOwnDamageable(const engine::Component& reaction, std::string_view type,
                        engine::ContentReport& report);
// An error naming the entity path unless `present`: "TYPE needs its "FIELD"".
void CheckRequired(bool present, const engine::Component& reaction, std::string_view type,
                   std::string_view field, engine::ContentReport& report);
// Takes an effect from the pool (it comes activated) and puts it at
// `position`; nothing when there is no pool or it has nothing to hand out.
void PlaceEffect(MIRN::Systems::Pools::TransformPool* pool, const engine::Vec3& position);

}  // namespace mirn_project_base::mirn_game::Scripts::Damage
