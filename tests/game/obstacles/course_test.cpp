/*
 * Checks how a generator lays out a level's course, which stretches are active as a camera comes
 * along, how obstacles slide and spin, and how the plans of endless levels grow. A course test
 * that needs other settings writes them to the level's template, instantiates the level and reads
 * back the children of its "Course". The layout happens inside that instantiation, so a change to
 * the template has to come before the copy is made. Motion is tested by stepping frames of 1/60 s
 * and comparing positions with values worked out by hand. The last test brings its own content and
 * compares plans with a level laid out from one.
 */
#include "game/obstacles/course.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/obstacles/endless_course.h"
#include "game/obstacles/obstacle_types.h"
#include "platform/assets/content_loader.h"
#include "platform/assets/entity_template.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "tests/fixtures/core_fixture.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {
namespace {

using engine::Vec3;
using Names = std::vector<std::string>;

// A level whose course is laid out by a generator 5 units along; three
// segment kinds (one of them slides), a finish.
constexpr const char* kContent = R"({
  "templates": [
    {"name": "Ramp"}, {"name": "Wall"}, {"name": "Gap"},
    {"name": "Slider", "transform": {"localPosition": {"x": 7, "y": 7, "z": 7}},
     "components": [{"type": "MovingObstacle", "_slideAxis": {"x": 1, "y": 0, "z": 0},
                     "_slideDistance": 2, "_slidePeriod": 2}]},
    {"name": "Scaled", "transform": {"localScale": {"x": 2, "y": 1, "z": 1}}},
    {"name": "Finish"},
    {"name": "Level", "children": [
      {"name": "Course", "transform": {"localPosition": {"x": 0, "y": 0, "z": 5}},
       "components": [{"type": "ObstacleGenerator", "_obstacleSegments": ["Ramp", "Wall", "Gap"],
                       "_levelDoneTrigger": "Finish", "_numberOfSegments": 7,
                       "_segmentSize": 10, "_segmentSpace": 2}]}
    ]}
  ]
})";

// Compares per component with a small tolerance, since positions that went through sines,
// rotations and parent transforms are rarely exact floats.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// gtest builds a new fixture for every test and SetUp loads the content again, so a test may
// freely change the templates.
class CourseTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    // Comes before the load because the content names its components by type, such as
    // "ObstacleGenerator".
    RegisterObstacleTypes(engine::TypeRegistry::Global());
    loader.Load({{"course.json", kContent}});
    assets.EnableAll();
    // A fixed seed makes draws from the shared random source repeat from run to run, so a failure
    // can be reproduced.
    engine::Random::Shared().Seed(11);
  }
  // Gives the template's own root, not a copy: what is changed through it shows in later
  // instances. The name must be one in kContent, as the result of the lookup is used unchecked.
  engine::Entity* Template(const char* name) {
    return assets.Find<engine::EntityTemplate>(name)->root();
  }
  // Set fields here before SpawnCourse(); a copy made earlier has already been laid out with the
  // old values.
  ObstacleGenerator& TemplateGenerator() {
    return *Template("Level")
                ->transform()
                .Find("Course")
                ->entity()
                .GetComponent<ObstacleGenerator>();
  }
  // A copy of the level; the course is under its "Course".
  engine::Transform& SpawnCourse() {
    engine::Entity* level = engine.scene().Instantiate(*Template("Level"));
    return *level->transform().Find("Course");
  }
  // Children come in laying order, the finish last, and a copy bears the plain name of its
  // template, so the names show the order of the kinds.
  static Names ChildNames(const engine::Transform& course) {
    Names names;
    for (engine::Transform* child : course.children()) names.push_back(child->entity().name());
    return names;
  }

  engine::ContentLoader loader{assets};
};

// The pitch is size plus space, 10 + 2 = 12. Seven segments stand at 0, 12, ... 72, the finish at
// 7 * 12 = 84, which is 89 in the world with the generator at 5.
TEST_F(CourseTest, SegmentsRepeatOneShuffledOrderAtEachPitchAndTheFinishFollows) {
  engine::Transform& course = SpawnCourse();
  Names names = ChildNames(course);
  ASSERT_EQ(names.size(), 8u) << "7 segments and the finish";
  EXPECT_EQ(names.back(), "Finish");
  // The shuffled order is not known beforehand, so the first three names are taken as the cycle
  // and the rest held against it: segment 6 must repeat segment 0.
  Names cycle(names.begin(), names.begin() + 3);
  EXPECT_TRUE(std::is_permutation(cycle.begin(), cycle.end(), Names{"Ramp", "Wall", "Gap"}.begin()))
      << "each kind once in the order";
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(names[i], cycle[i % 3]) << "segment " << i;
    ExpectNear(course.children()[i]->localPosition(), {0, 0, 12.0f * static_cast<float>(i)},
               "segment " + std::to_string(i));
  }
  ExpectNear(course.children()[7]->localPosition(), {0, 0, 84}, "the finish one pitch on");
  ExpectNear(course.children()[7]->position(), {0, 0, 89}, "from the generator at z 5");
}

TEST_F(CourseTest, EveryOrderOfTheKindsComesUpAcrossLevelInstances) {
  std::set<Names> orders;
  // Three kinds have 3! = 6 orders. With a fair shuffle the chance that 200 draws miss a given one
  // is (5/6)^200, about 1e-16.
  for (int i = 0; i < 200; ++i) {
    engine::Transform& course = SpawnCourse();
    Names names = ChildNames(course);
    orders.insert(Names(names.begin(), names.begin() + 3));
    // Destroys the whole level, not just the course, so 200 copies do not pile up. The names were
    // copied out first, as the course reference is dead from here on.
    engine.scene().DestroyImmediate(&course.root()->entity());
  }
  EXPECT_EQ(orders.size(), 6u) << "a fresh shuffle each time, none left out";
}

// The finish stands at count * (size + space), for instance 4 * (3 + 1.5) = 18, and the child
// count is one more than the segments.
TEST_F(CourseTest, TheCountDecidesHowManySegmentsAndWhereTheFinishIs) {
  struct Case {
    int segments;
    float size, space;
    size_t children;
    float finishZ;
  } cases[] = {
      {0, 10, 2, 1, 0},  // the finish alone, at the generator
      {1, 10, 2, 2, 12},
      {2, 4, 0, 3, 8},
      {4, 3, 1.5f, 5, 18},
  };
  for (const Case& c : cases) {
    // The same template serves every case, so each one sets all three fields and nothing carries
    // over from the case before.
    ObstacleGenerator& generator = TemplateGenerator();
    generator._numberOfSegments = c.segments;
    generator._segmentSize = c.size;
    generator._segmentSpace = c.space;
    engine::Transform& course = SpawnCourse();
    // Stops the test on a wrong count, since back() on an empty list would be undefined.
    ASSERT_EQ(course.childCount(), c.children) << c.segments << " segments";
    EXPECT_EQ(course.children().back()->entity().name(), "Finish");
    ExpectNear(course.children().back()->localPosition(), {0, 0, c.finishZ},
               std::to_string(c.segments) + " segments");
  }
}

TEST_F(CourseTest, SegmentsGoAlongTheGeneratorsForwardKeepingTheirOwnWorldRotationAndScale) {
  ObstacleGenerator& generator = TemplateGenerator();
  // With a single kind in the list the result does not depend on the shuffle.
  generator._obstacleSegments = {Template("Scaled")};
  generator._numberOfSegments = 2;
  generator.transform().SetLocalRotation(engine::Quat::Euler({0, 90, 0}));  // turned right
  engine::Transform& turned = SpawnCourse();
  // The second copy is the one to look at: the first stands at the generator itself and would show
  // no direction.
  engine::Transform& second = *turned.children()[1];
  ExpectNear(second.position(), {12, 0, 5}, "one pitch along the generator's forward (+x)");
  ExpectNear(second.lossyScale(), {2, 1, 1}, "its own scale");
  // Had the copy taken on the generator's quarter turn, its forward would be +x instead of +z.
  ExpectNear(second.rotation() * Vec3{0, 0, 1}, {0, 0, 1}, "its own rotation, not turned");
}

TEST_F(CourseTest, TheWholeCourseExistsWhenTheLevelCopyReturns) {
  // Segments made while the level is copied are created and enabled too.
  ObstacleGenerator& generator = TemplateGenerator();
  generator._obstacleSegments = {Template("Slider")};
  generator._numberOfSegments = 3;
  engine::Transform& course = SpawnCourse();
  ASSERT_EQ(course.childCount(), 4u);
  // Stops at 3 because the fourth child is the finish, which has no MovingObstacle. No frame has
  // run yet, so the copies must have been enabled during the instantiation.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(
        course.children()[i]->entity().GetComponent<MovingObstacle>()->IsActiveAndEnabled());
}

TEST_F(CourseTest, OnlyTheStretchTheCameraCanSeeIsActive) {
  // A camera at the origin looking along +z sees 30 units; segments start
  // at z = 5 + 12 i. A copy is made active within one pitch of the far
  // plane and goes inactive two pitches behind the camera.
  engine::Entity* eye = engine.scene().CreateEntity("Eye");
  // The camera is set up before the course is made, because the first set of flags is read before
  // any frame has run.
  eye->SetTag("MainCamera");
  eye->AddComponent<engine::Camera>()->farClipPlane = 30;
  ObstacleGenerator& generator = TemplateGenerator();
  generator._obstacleSegments = {Template("Slider")};
  engine::Transform& course = SpawnCourse();
  // Reads the flags afresh on each call, so the same lambda serves before and after the course
  // moves.
  auto active = [&course] {
    std::vector<bool> out;
    for (engine::Transform* child : course.children())
      out.push_back(child->entity().activeInHierarchy());
    return out;
  };
  using Flags = std::vector<bool>;
  // The reach is 30 + 12 = 42: copy 3 at z 41 is inside, copy 4 at 53 is not.
  EXPECT_EQ(active(), (Flags{true, true, true, true, false, false, false, false}));
  // A copy not yet in reach is not created: its slide has not begun.
  EXPECT_FALSE(course.children()[5]->entity().GetComponent<MovingObstacle>()->IsActiveAndEnabled());
  Frames(1);
  course.SetLocalPosition({0, 0, -35});  // the course runs toward the camera
  Frames(1);
  // Copy 6 is now at -35 + 72 = 37, in reach, and the finish at 49 is not. Copy 0 starts 35 behind
  // the camera and is still active.
  EXPECT_EQ(active(), (Flags{true, true, true, true, true, true, true, false}));
  course.SetLocalPosition({0, 0, -46});
  Frames(1);
  // Copy 0 now starts at -46 and is off, while copy 1 at -34 stays on. The finish at 38 has come
  // into reach.
  EXPECT_EQ(active(), (Flags{false, true, true, true, true, true, true, true}));
  EXPECT_TRUE(course.children()[6]->entity().GetComponent<MovingObstacle>()->IsActiveAndEnabled());
}

// Scenery parented to the stretch it stands beside comes into reach with it.
TEST_F(CourseTest, WhatStandsBesideAStretchIsStreamedWithIt) {
  engine::Entity* eye = engine.scene().CreateEntity("Eye");
  eye->SetTag("MainCamera");
  eye->AddComponent<engine::Camera>()->farClipPlane = 30;
  engine::Transform& course = SpawnCourse();
  const auto& copies = course.children();
  const ObstacleGenerator& generator = *course.entity().GetComponent<ObstacleGenerator>();
  // z is measured from the generator, not in the world: the change from copy 0 to copy 1 is at 12,
  // though the generator stands at 5. In between, 70 / 12 gives copy 5; values before the start or
  // past the end go to the first copy or the finish.
  struct Case {
    float z;
    size_t copy;
  } cases[] = {{-20, 0}, {0, 0}, {11.9f, 0}, {12, 1}, {70, 5}, {84, 7}, {1000, 7}};
  for (const Case& c : cases)
    EXPECT_EQ(generator.CopyAt(c.z), &copies[c.copy]->entity()) << "z " << c.z;

  engine::Entity* tree = engine.scene().CreateEntity("Tree");
  // Copy 5 starts at 5 + 60 = 65, beyond the reach of 42. After the move it is at -35 + 60 = 25,
  // and the tree turns active through its parent without being touched itself.
  tree->transform().SetParent(&generator.CopyAt(70)->transform(), false);
  EXPECT_FALSE(tree->activeInHierarchy()) << "out of reach";
  Frames(1);
  course.SetLocalPosition({0, 0, -35});
  Frames(1);
  EXPECT_TRUE(tree->activeInHierarchy());
}

// Moving obstacles --------------------------------------------------------------

TEST_F(CourseTest, AMovingObstacleSlidesAboutWhereItIsOnGameTime) {
  engine::Entity* e = engine.scene().CreateEntity("Blade");
  e->transform().SetPosition({1, 2, 3});
  auto* moving = e->AddComponent<MovingObstacle>();
  // If the length of 4 counted, the slide would swing 8 units instead of 2.
  moving->_slideAxis = {0, 0, 4};  // any length: a direction
  moving->_slideDistance = 2;
  moving->_slidePeriod = 2;
  // A sine about z = 3 with amplitude 2 and a period of 120 frames: a quarter gives 3 + 2 = 5, a
  // half 3, three quarters 1. The last step ends an eighth into the second period, where the sine
  // is 0.7071.
  struct Step {
    int frames;  // 1/60 s each
    float z;
  } steps[] = {{30, 5}, {30, 3}, {30, 1}, {30, 3}, {15, 3 + 2 * 0.70710678f}};
  int total = 0;
  for (const Step& s : steps) {
    Frames(s.frames);
    total += s.frames;
    ExpectNear(e->transform().position(), {1, 2, s.z},
               "after " + std::to_string(total) + " frames");
  }
  // Stopped in mid-slide rather than at a turning point, so any further motion would show in the
  // position.
  engine.clock().timeScale = 0;
  Frames(20);
  ExpectNear(e->transform().position(), {1, 2, 3 + 2 * 0.70710678f}, "game time stopped");
}

TEST_F(CourseTest, AMovingObstacleSpinsByDegreesPerSecond) {
  engine::Entity* e = engine.scene().CreateEntity("Fan");
  e->AddComponent<MovingObstacle>()->_spin = {0, 90, 0};
  // 60 frames make one second, so 90 degrees about y take forward from +z to +x, and another
  // second takes it to -z.
  Frames(60);
  ExpectNear(e->transform().forward(), {1, 0, 0}, "a quarter turn in a second");
  Frames(60);
  ExpectNear(e->transform().forward(), {0, 0, -1}, "half a turn in two");
}

TEST_F(CourseTest, ASlidingSegmentSlidesAboutItsPlaceOnTheCourse) {
  ObstacleGenerator& generator = TemplateGenerator();
  generator._obstacleSegments = {Template("Slider")};
  generator._numberOfSegments = 2;
  engine::Transform& course = SpawnCourse();
  engine::Transform& second = *course.children()[1];
  // The template's own position of 7, 7, 7 must be gone by now. A slide that took its centre
  // before the copy was placed would swing about that point instead.
  ExpectNear(second.localPosition(), {0, 0, 12}, "placed");
  Frames(30);  // a quarter of its period: at its farthest
  ExpectNear(second.localPosition(), {2, 0, 12}, "slid 2 along x from its place");
  Frames(30);
  ExpectNear(second.localPosition(), {0, 0, 12}, "back at its place");
}

TEST_F(CourseTest, AKinematicSliderIsFollowedByThePhysicsWorld) {
  engine::Entity* e = engine.scene().CreateEntity("Door");
  // Kept inactive while it is put together, so the slide's fields are set before the component is
  // first enabled.
  e->SetActive(false);
  e->AddComponent<engine::BoxCollider>();
  e->AddComponent<engine::Rigidbody>()->SetKinematic(true);
  auto* moving = e->AddComponent<MovingObstacle>();
  // No axis is set here, so the hit at x = 3 also relies on the default axis being +x.
  moving->_slideDistance = 3;
  moving->_slidePeriod = 4;
  e->SetActive(true);
  Frames(60);  // a quarter period: x = 3
  // Brings the physics world up to the current transforms, so the rays do not depend on when the
  // last physics step ran.
  engine.physics().SyncTransforms();
  auto hit = engine.physics().Raycast(Vec3{3, 10, 0}, Vec3{0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(&hit->collider->entity(), e);
  EXPECT_FALSE(engine.physics().Raycast(Vec3{0, 10, 0}, Vec3{0, -1, 0}).has_value())
      << "no longer at the start";
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

namespace mirn_project_base::mirn_game::Scripts::Obstacles {
namespace {

// Generated levels: the same level always gets the same course, the next
// one another; the segments and the speed rise and stop at their limits;
// every fourth level ends with the boss. A copy of the endless level lays
// out its plan for the counter's level.
TEST_F(CourseTest, EachGeneratedLevelHasItsOwnCourseHarderThanTheLast) {
  // A separate database, because this content reuses names such as "Ramp" and "Finish" that SetUp
  // has already loaded into the shared one.
  engine::AssetDatabase own(&engine);
  engine::ContentLoader ownLoader(own);
  ownLoader.Load({{"endless.json", R"({
    "assets": [{"type": "IntVariable", "name": "Counter"}],
    "templates": [
      {"name": "Ramp"}, {"name": "Wall"}, {"name": "Gap"}, {"name": "Finish"},
      {"name": "Boss"}, {"name": "Wide"}, {"name": "Zig"}, {"name": "Saw"},
      {"name": "Endless", "children": [
        {"name": "Course", "components": [{"type": "ObstacleGenerator", "_obstacleSegments": ["Ramp"],
          "_levelDoneTrigger": "Finish", "_numberOfSegments": 1, "_segmentSize": 10, "_segmentSpace": 2}]}],
       "components": [
        {"type": "EndlessCourse", "_levelCounter": "Counter", "_firstLevel": 10,
         "_segments": ["Ramp", "Wall", "Gap", "Wide", "Zig", "Saw"], "_kinds": 3,
         "_baseCount": 8, "_countPerLevel": 0.5, "_maxCount": 12,
         "_baseSpeed": 0.2, "_speedPerLevel": 0.01, "_maxSpeed": 0.25, "_bossEvery": 4,
         "_finish": "Finish", "_bossFinish": "Boss",
         "_generator": "Endless/Course:ObstacleGenerator"}]}]})"}});
  engine::Entity* endlessTemplate = own.Find<engine::EntityTemplate>("Endless")->root();
  auto* endless = endlessTemplate->GetComponent<EndlessCourse>();
  ASSERT_NE(endless, nullptr);
  std::set<std::vector<engine::Entity*>> courses;
  for (int n = 0; n < 20; ++n) {
    SCOPED_TRACE("generated level " + std::to_string(n));
    // Planned twice to show that a plan depends on the level number alone and not on how many
    // random draws came before.
    const auto plan = endless->PlanFor(n);
    const auto again = endless->PlanFor(n);
    EXPECT_EQ(plan.segments, again.segments);
    // Integer n / 2 stands for 0.5 more segments per level, rounded down; the limit of 12 is
    // reached at n = 8. The speed reaches its limit sooner, at n = 5.
    EXPECT_EQ(plan.count, std::min(12, 8 + n / 2));
    EXPECT_FLOAT_EQ(plan.speed, std::min(0.25f, 0.2f + 0.01f * static_cast<float>(n)));
    EXPECT_EQ(plan.boss, n % 4 == 3);
    // One more kind every six levels: 3 from n = 0, 4 from 6, 5 from 12. At 18 the sum would be 6,
    // but it stays at 5, one short of the six listed.
    EXPECT_EQ(plan.segments.size(), static_cast<size_t>(std::min(5, 3 + n / 6)));
    // The set compares whole lists, so the same kinds in another order count as another course.
    // The check below leaves room for a few chance repeats among the 20.
    courses.insert(plan.segments);
  }
  EXPECT_GT(courses.size(), 15u) << "the levels differ";

  // Counter 13 less the first level 10 is generated level 3: 8 + 3 / 2 = 9 segments, and a boss
  // since 3 % 4 == 3. It is set before the copy is made, which is when the plan is laid out. The
  // generator's own settings, one "Ramp" and "Finish", must give way to the plan.
  own.Find<MIRN::Systems::Core::ReactiveVariables::IntVariable>("Counter")->SetValEventless(13);
  engine::Entity* played = engine.scene().Instantiate(*endlessTemplate);
  Names laid = ChildNames(*played->transform().Find("Course"));
  ASSERT_EQ(laid.size(), 10u) << "9 segments and the finish";
  EXPECT_EQ(laid.back(), "Boss");
  const auto plan = endless->PlanFor(3);
  std::set<std::string> kinds;
  for (auto* s : plan.segments) kinds.insert(s->name());
  // Leaves out the last child, the boss finish, which is not among the plan's segments.
  for (size_t i = 0; i + 1 < laid.size(); ++i) EXPECT_TRUE(kinds.contains(laid[i])) << laid[i];
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles
