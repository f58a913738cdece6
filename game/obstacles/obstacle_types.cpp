#include "game/obstacles/obstacle_types.h"

#include "framework/core/core_types.h"
#include "framework/references/references_types.h"
#include "game/damage/damage_types.h"
#include "game/obstacles/course.h"
#include "game/obstacles/course_scenery.h"
#include "game/obstacles/finish_gate.h"
#include "game/obstacles/obstacles.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_types.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

void RegisterObstacleTypes(engine::TypeRegistry& r) {
  MIRN::Systems::Core::RegisterCoreTypes(r);
  MIRN::Systems::References::RegisterReferenceTypes(r);
  engine::RegisterPhysicsTypes(r);
  Damage::RegisterDamageTypes(r);
  r.Register<BaseObstacle, engine::Component>("BaseObstacle")
      .Doc("Knocks off the body parts of the player that hit it");
  r.Register<LevelFailObstacle, BaseObstacle>("LevelFailObstacle")
      .Doc("An obstacle that fails the level when the player hits it");
  r.Register<DismemberBone, engine::Component>("DismemberBone")
      .Doc("A body part that can come off");
  r.Register<EventTrigger, engine::Component>("EventTrigger")
      .Doc("Raises an event when an entity with a tag enters its trigger");
  r.Register<ObstacleGenerator, engine::Component>("ObstacleGenerator")
      .Doc("Lays out the course from segment templates and a finish");
  r.Register<MovingObstacle, engine::Component>("MovingObstacle")
      .Doc("Slides back and forth and spins");
  r.Register<CourseScenery, engine::Component>("CourseScenery")
      .Doc("Places props beside each level's course");
  r.Register<FinishGate, engine::Component>("FinishGate")
      .Doc("Keeps a finish shut until its boss is dead");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles
