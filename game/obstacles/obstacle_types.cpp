/*
 * Registers the components of this folder under their names, after the types that their fields
 * refer to. A single call therefore brings in all that these components depend on, and the caller
 * need not register the other groups first.
 */
#include "game/obstacles/obstacle_types.h"

#include "framework/core/core_types.h"
#include "framework/pools/pool_types.h"
#include "framework/references/references_types.h"
#include "framework/variables/variable_types.h"
#include "game/damage/damage_types.h"
#include "game/movement/movement_types.h"
#include "game/obstacles/course.h"
#include "game/obstacles/course_scenery.h"
#include "game/obstacles/endless_course.h"
#include "game/obstacles/finish_gate.h"
#include "game/obstacles/obstacles.h"
#include "game/obstacles/pickups.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_types.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

void RegisterObstacleTypes(engine::TypeRegistry& r) {
  // These groups supply the field types used below: events for the triggers, pools for
  // DismemberBone's effect, references for the live level, Damageable for FinishGate, and the
  // level counter and move speed for EndlessCourse. A component that gains a field from another
  // group needs that group here too.
  MIRN::Systems::Core::RegisterCoreTypes(r);
  MIRN::Systems::Pools::RegisterPoolTypes(r);
  MIRN::Systems::References::RegisterReferenceTypes(r);
  engine::RegisterPhysicsTypes(r);
  Damage::RegisterDamageTypes(r);
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(r);
  Movement::RegisterMovementTypes(r);
  r.Register<BaseObstacle, engine::Component>("BaseObstacle")
      .Doc("Knocks off the body parts of the player that hit it");
  // The second type argument is the direct base class, so this one names BaseObstacle, registered
  // just above, where the others name engine::Component. Keep it in step with the class
  // declaration.
  r.Register<LevelFailObstacle, BaseObstacle>("LevelFailObstacle")
      .Doc("An obstacle that fails the level when the player hits it");
  r.Register<DismemberBone, engine::Component>("DismemberBone")
      .Doc("A body part that can come off");
  r.Register<EventTrigger, engine::Component>("EventTrigger")
      .Doc("Raises an event when an entity with a tag enters its trigger");
  r.Register<ObstacleGenerator, engine::Component>("ObstacleGenerator")
      .Doc("Lays out the course from segment templates and a finish");
  r.Register<MovingObstacle, engine::Component>("MovingObstacle")
      .Doc("Slides back and forth, spins, or swings as a pendulum");
  r.Register<CourseScenery, engine::Component>("CourseScenery")
      .Doc("Places props beside each level's course");
  r.Register<FinishGate, engine::Component>("FinishGate")
      .Doc("Keeps a finish shut until its boss is dead");
  r.Register<CoinPickup, engine::Component>("CoinPickup")
      .Doc("A coin on the track that the player takes by running through it");
  r.Register<EndlessCourse, engine::Component>("EndlessCourse")
      .Doc("Makes each level after the authored ones a course of its own, harder each level");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles
