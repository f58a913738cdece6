#include "game/obstacles/obstacle_types.h"

#include "framework/core/core_types.h"
#include "framework/references/references_types.h"
#include "game/obstacles/course.h"
#include "game/obstacles/obstacles.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_types.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

void RegisterObstacleTypes(engine::TypeRegistry& r) {
  MIRN::Systems::Core::RegisterCoreTypes(r);
  MIRN::Systems::References::RegisterReferenceTypes(r);
  engine::RegisterPhysicsTypes(r);
  r.Register<BaseObstacle, engine::Component>("BaseObstacle");
  r.Register<LevelFailObstacle, BaseObstacle>("LevelFailObstacle");
  r.Register<DismemberBone, engine::Component>("DismemberBone");
  r.Register<EventTrigger, engine::Component>("EventTrigger");
  r.Register<ObstacleGenerator, engine::Component>("ObstacleGenerator");
  r.Register<MovingObstacle, engine::Component>("MovingObstacle");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles
