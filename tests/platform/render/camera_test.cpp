/*
 * Checks how a camera maps between viewport, screen and world, and which camera counts as the main
 * one. The fixture gives a scene a square display and a camera with easily computed edges; a
 * derived fixture repeats the shared checks in perspective and orthographic projection. Most
 * mappings are checked against worked values or by going there and back, and the matrices and view
 * planes are held to the same geometry as the point functions. The last tests cover tags, disabled
 * and template cameras, and scenes without a display.
 */
#include "platform/render/camera.h"
#include "platform/core/reflection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/render_types.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

constexpr float kTolerance = 1e-4f;

// Compares component by component, so a failure names the axis that is off as well as `what`.
void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what,
                float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A 90 degree camera on a square screen: the view's edges at depth d lie at
// +-d, which keeps expected values easy to read.
class CameraTest : public ::testing::Test {
 protected:
  // The display becomes the scene's service before the camera is made. The camera stays at the
  // origin looking along +z, so until a test moves it, world z equals depth.
  void SetUp() override {
    RegisterRenderTypes(TypeRegistry::Global());
    display.SetSize({1000, 1000});
    scene.SetService(&display);
    camera = scene.CreateEntity("Camera")->AddComponent<Camera>();
    // Half of 90 degrees has a tangent of 1, which makes half the view's height equal to the
    // depth.
    camera->fieldOfView = 90;
    camera->nearClipPlane = 0.5f;
    camera->farClipPlane = 100;
  }
  // Declared before the scene, and so destroyed after it, because the scene is given its address.
  ui::Display display;
  Scene scene;
  Camera* camera = nullptr;
};

TEST_F(CameraTest, ViewportPointsMapToTheViewAtTheirDepth) {
  struct Case {
    Vec3 viewport, world;
  } cases[] = {
      {{0.5f, 0.5f, 10}, {0, 0, 10}},      // centre
      {{1, 1, 10}, {10, 10, 10}},          // top right
      {{0, 0, 4}, {-4, -4, 4}},            // bottom left
      {{1.1f, 0.5f, 33}, {39.6f, 0, 33}},  // beyond the right edge
  };
  // Viewport x and y run from 0 to 1 across the view but are not clamped: x = 1.1 at depth 33 is
  // (2 * 1.1 - 1) * 33 = 39.6 to the right.
  for (auto& c : cases) {
    ExpectNear(camera->ViewportToWorldPoint(c.viewport), c.world, "to world");
    ExpectNear(camera->WorldToViewportPoint(c.world), c.viewport, "back to viewport");
  }
}

TEST_F(CameraTest, ScreenPointsFollowTheCameraPlacementAndAspect) {
  // Resized after the camera was made: the camera follows the display's current size. The field of
  // view is the vertical one, so the height covered stays the same.
  display.SetSize({2000, 1000});  // aspect 2: the view is twice as wide
  camera->transform().SetPosition({1, 2, 3});
  camera->transform().SetRotation(Quat::AngleAxis(90, Vec3::Up()));  // forward is +x
  // Facing +x, the camera has its right along -z. At depth 5 the view is 5 high and 10 wide to
  // either side of the axis, so the right edge is at (1 + 5, 2, 3 - 10).
  ExpectNear(camera->ScreenToWorldPoint({2000, 500, 5}), {6, 2, -7}, "right edge");
  ExpectNear(camera->WorldToScreenPoint({6, 7, 3}), {1000, 1000, 5}, "top centre");
  Vec3 behind = camera->WorldToScreenPoint({-4, 2, 3});
  EXPECT_NEAR(behind.z, -5, kTolerance) << "a point behind has a negative depth";
}

TEST_F(CameraTest, OrthographicViewportPointsKeepTheirPlaceAtEveryDepth) {
  camera->orthographic = true;
  // Half the view's height, in world units; depth plays no part in x and y, so (0, 0.25) is (-10,
  // -5) at any distance.
  camera->orthographicSize = 10;  // the view is 20 high at every depth
  struct Case {
    Vec3 viewport, world;
  } cases[] = {
      {{0.5f, 0.5f, 10}, {0, 0, 10}},   // centre
      {{1, 1, 10}, {10, 10, 10}},       // top right
      {{1, 1, 2}, {10, 10, 2}},         // just as far out close to the camera
      {{0, 0.25f, 60}, {-10, -5, 60}},  // and far from it
      {{1.5f, 0.5f, 1}, {20, 0, 1}},    // beyond the right edge
  };
  for (auto& c : cases) {
    ExpectNear(camera->ViewportToWorldPoint(c.viewport), c.world, "to world");
    ExpectNear(camera->WorldToViewportPoint(c.world), c.viewport, "back to viewport");
  }
  display.SetSize({2000, 1000});  // aspect 2: the view is 40 wide
  ExpectNear(camera->ScreenToWorldPoint({0, 1000, 3}), {-20, 10, 3}, "top left");
  ExpectNear(camera->WorldToScreenPoint({20, -10, 9}), {2000, 0, 9}, "bottom right");
  ExpectNear(camera->WorldToScreenPoint({0, 0, -4}), {1000, 500, -4}, "behind: not mirrored");
}

// Every test below runs for both projections.
class CameraProjectionTest : public CameraTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The base runs first because it creates the camera changed here. The size is set for both
  // projections, though perspective takes its extent from the field of view.
  void SetUp() override {
    CameraTest::SetUp();
    camera->orthographic = GetParam();
    camera->orthographicSize = 10;
  }
  bool orthographic() const { return GetParam(); }
};

// Bool() supplies false and true; the function turns them into readable suffixes of the test
// names.
INSTANTIATE_TEST_SUITE_P(Projections, CameraProjectionTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Orthographic" : "Perspective"; });

TEST_P(CameraProjectionTest, ScreenRayStartsOnTheNearPlaneAndPassesThroughThePoint) {
  camera->transform().SetPosition({0, 1, -2});
  camera->transform().SetRotation(Quat::Euler({20, 30, 0}));
  const Vec3 forward = camera->transform().forward();
  const Vec2 pixels[] = {{500, 500}, {0, 0}, {1000, 250}, {123, 987}};
  for (Vec2 p : pixels) {
    Ray ray = camera->ScreenPointToRay(p);
    EXPECT_NEAR(ray.direction.Length(), 1, kTolerance);
    Vec3 origin = camera->WorldToScreenPoint(ray.origin);
    // The third component is depth, here the near distance of 0.5; the first two are pixels, hence
    // the wider tolerance.
    ExpectNear(origin, {p.x, p.y, 0.5f}, "origin on the near plane under the pixel", 1e-2f);
    // Only x and y are compared further along: 40 units along a slanted ray is less than 40 in
    // depth.
    Vec3 far = camera->WorldToScreenPoint(ray.GetPoint(40));
    EXPECT_NEAR(far.x, p.x, 1e-2f) << "the ray stays under the pixel";
    EXPECT_NEAR(far.y, p.y, 1e-2f);
    if (orthographic()) ExpectNear(ray.direction, forward, "orthographic rays are parallel");
  }
  ExpectNear(camera->ScreenPointToRay({500, 500}).direction, forward,
             "the centre ray looks forward");
  Ray corner = camera->ViewportPointToRay({1, 1});
  // Undoes the camera's placement to get the point in its own axes. The orthographic ray starts at
  // depth 0.5, so 9.5 further is depth 10. A perspective corner ray is slanted and ends at another
  // depth, so only the ratio of x to z is checked.
  Vec3 local = camera->transform().rotation().Inverse() * (corner.GetPoint(9.5f) - Vec3{0, 1, -2});
  // Perspective: the corner ray spreads with the view; orthographic: it
  // stays at the view's corner.
  if (orthographic())
    ExpectNear(local, {10, 10, 10}, "the corner ray runs along the view's edge");
  else
    EXPECT_NEAR(local.x / local.z, 1, kTolerance) << "the corner ray runs along the view's edge";
}

TEST_P(CameraProjectionTest, ProjectionMatricesAgreeWithViewportPoints) {
  // A GL backend draws with these matrices; they must put points where the
  // viewport functions say, with depth -1 on the near plane and 1 on the far.
  camera->transform().SetPosition({3, -1, 2});
  camera->transform().SetRotation(Quat::Euler({-10, 140, 5}));
  // Applied from right to left: world to camera first, then the projection.
  Mat4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
  const Vec3 viewportPoints[] = {{0.5f, 0.5f, 7}, {0.1f, 0.9f, 2}, {0.8f, 0.3f, 50}};
  for (const Vec3& v : viewportPoints) {
    Vec3 ndc = viewProjection.TransformPoint(camera->ViewportToWorldPoint(v));
    // Viewport 0 .. 1 becomes -1 .. 1 here: 0.1 turns into -0.8, 0.9 into 0.8.
    EXPECT_NEAR(ndc.x, v.x * 2 - 1, kTolerance);
    EXPECT_NEAR(ndc.y, v.y * 2 - 1, kTolerance);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
  }
  // Depths 0.5 and 100 are the clip distances set in the fixture.
  const Vec3 onNear = camera->ViewportToWorldPoint({0.3f, 0.6f, 0.5f});
  const Vec3 onFar = camera->ViewportToWorldPoint({0.3f, 0.6f, 100});
  EXPECT_NEAR(viewProjection.TransformPoint(onNear).z, -1, 1e-3f);
  EXPECT_NEAR(viewProjection.TransformPoint(onFar).z, 1, 1e-3f);
}

TEST_P(CameraProjectionTest, BoxesAreTestedAgainstTheViewPlanes) {
  // The eye at z = -5: depth d lies at z = d - 5. Perspective: the view's
  // edges at depth d are at +-d; orthographic: at +-10 at every depth.
  camera->transform().SetPosition({0, 0, -5});
  struct Case {
    const char* what;
    Bounds box;
    // The two differ where the side edges do: a centre at x = 30, z = 45 has depth 50, inside the
    // perspective edge at 50 but well past the orthographic one at 10.
    bool perspective, orthographic;  // visible in each projection
  } cases[] = {
      {"in front", {{0, 0, 5}, {1, 1, 1}}, true, true},
      {"behind", {{0, 0, -10}, {1, 1, 1}}, false, false},
      {"around the camera", {{0, 0, -5}, {1, 1, 1}}, true, true},
      {"closer than the near plane", {{0, 0, -4.8f}, {0.1f, 0.1f, 0.1f}}, false, false},
      {"straddling the near plane", {{0, 0, -4.5f}, {0.1f, 0.1f, 0.1f}}, true, true},
      {"beyond the far plane", {{0, 0, 100}, {1, 1, 1}}, false, false},
      {"straddling the far plane", {{0, 0, 95}, {1, 1, 1}}, true, true},
      {"just before the far plane", {{0, 0, 94}, {1, 1, 1}}, true, true},
      {"left of the view", {{-20, 0, 5}, {1, 1, 1}}, false, false},
      {"crossing the left edge", {{-10.5f, 0, 5}, {1, 1, 1}}, true, true},
      {"far out to the right, in the perspective view only", {{30, 0, 45}, {1, 1, 1}}, true, false},
      {"beside the eye, in the orthographic view only",
       {{-8, 0, -4}, {0.4f, 0.4f, 0.4f}},
       false,
       true},
      {"above the view", {{0, 20, 5}, {1, 1, 1}}, false, false},
      {"straddling the top edge", {{0, 10, 5}, {1, 1, 1}}, true, true},
      {"below the view", {{0, -30, 5}, {1, 1, 1}}, false, false},
      {"a flat box in view", {{2, 2, 5}, {1, 0, 1}}, true, true},
      {"larger than the view", {{0, 0, 50}, {500, 500, 500}}, true, true},
  };
  // Computed once, as the camera stays put for all the boxes.
  auto planes = camera->CalculateFrustumPlanes();
  for (auto& c : cases)
    EXPECT_EQ(Camera::TestPlanesAABB(planes, c.box),
              orthographic() ? c.orthographic : c.perspective)
        << c.what;
}

TEST_P(CameraProjectionTest, ViewPlanesPointInwardInTheOrderLeftRightBottomTopNearFar) {
  // Turned around, the camera has its left along +x, so planes given in world axes instead of the
  // camera's would fail here.
  camera->transform().SetRotation(Quat::AngleAxis(180, Vec3::Up()));  // looking down -z
  auto planes = camera->CalculateFrustumPlanes();
  // Points just outside each plane, on the camera's left, right, ... sides;
  // at depth 10 the side planes of both projections are 10 from the axis.
  const Vec3 justOutside[] = {{10.1f, 0, -10}, {-10.1f, 0, -10}, {0, -10.1f, -10},
                              {0, 10.1f, -10}, {0, 0, -0.4f},    {0, 0, -101}};
  // Together with the points outside, these bracket a plane from both sides: the near one at z =
  // -0.5 between -0.4 and -0.6, the far one at z = -100 between -101 and -99.
  const Vec3 justInside[] = {{9.9f, 0, -10}, {-9.9f, 0, -10}, {0, -9.9f, -10},
                             {0, 9.9f, -10}, {0, 0, -0.6f},   {0, 0, -99}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_GT(planes[i].SignedDistance({0, 0, -10}), 0) << "plane " << i;
    EXPECT_LT(planes[i].SignedDistance(justOutside[i]), 0) << "plane " << i;
    EXPECT_GT(planes[i].SignedDistance(justInside[i]), 0) << "plane " << i;
    // A unit normal makes the signed distance a length in world units.
    EXPECT_NEAR(planes[i].normal.Length(), 1, kTolerance);
  }
  if (orthographic()) {
    // Parallel sides: 10 from the axis however close to the eye.
    EXPECT_NEAR(planes[0].SignedDistance({10, 0, -1}), 0, kTolerance);
    EXPECT_NEAR(planes[3].SignedDistance({0, 10, -70}), 0, kTolerance);
  } else {
    // The sides pass through the eye and spread by one unit per unit of depth: 1 out at depth 1,
    // 70 out at depth 70.
    EXPECT_NEAR(planes[0].SignedDistance({1, 0, -1}), 0, kTolerance);
    EXPECT_NEAR(planes[3].SignedDistance({0, 70, -70}), 0, kTolerance);
  }
}

// The fixture's own camera is untagged and older than both tagged ones, so being first is not
// enough while a tagged camera is usable.
TEST_F(CameraTest, MainPrefersTheFirstEnabledCameraTaggedMainCamera) {
  Entity* tagged = scene.CreateEntity("Tagged");
  tagged->SetTag("MainCamera");
  Camera* main = tagged->AddComponent<Camera>();
  Entity* second = scene.CreateEntity("SecondTagged");
  second->SetTag("MainCamera");
  Camera* later = second->AddComponent<Camera>();

  EXPECT_EQ(Camera::Main(), main);
  EXPECT_EQ(Camera::Main(scene), main);
  tagged->SetActive(false);
  EXPECT_EQ(Camera::Main(), later) << "inactive cameras do not count";
  later->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), camera) << "without a tagged one, the first enabled camera";
  tagged->SetActive(true);
  // The choice is not sticky: once active again, the earlier tagged camera takes over.
  EXPECT_EQ(Camera::Main(), main);

  scene.DestroyImmediate(tagged);
  // From here on the fixture's `camera` pointer dangles and must not be used.
  scene.DestroyImmediate(&camera->entity());
  EXPECT_EQ(Camera::Main(), nullptr) << "the disabled one is not a fallback";
  later->SetEnabled(true);
  EXPECT_EQ(Camera::Main(), later);
  Scene other;
  EXPECT_EQ(Camera::Main(other), nullptr);
}

TEST_F(CameraTest, TemplateCamerasAreNeverMain) {
  // Constructed with false, this scene holds templates: its camera is passed over in spite of its
  // tag.
  Scene templates(false);
  Entity* t = templates.CreateEntity("Template");
  t->SetTag("MainCamera");
  t->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), camera);
  // The copy lands in the live scene with its tag, which is why it beats the untagged fixture
  // camera.
  Entity* copy = scene.Instantiate(*t);
  EXPECT_EQ(Camera::Main(), copy->GetComponent<Camera>());
}

TEST_F(CameraTest, RejectsAnEmptyScreen) {
  EXPECT_THROW(display.SetSize({0, 100}), std::invalid_argument);
  EXPECT_THROW(display.SetSize({100, -1}), std::invalid_argument);
  // The refused sizes leave the earlier one in place.
  EXPECT_EQ(camera->display().width(), 1000);
}

TEST_F(CameraTest, AScreenWithoutADisplayIsTheReferenceScreen) {
  Scene bare;
  Camera* other = bare.CreateEntity("Camera")->AddComponent<Camera>();
  EXPECT_EQ(other->display().size(), ui::Display::kDefaultSize);
  // Aspect is width over height: 1080 / 1920 = 0.5625, a portrait screen.
  EXPECT_FLOAT_EQ(other->aspect(), 1080.0f / 1920.0f);
}

}  // namespace
}  // namespace engine
