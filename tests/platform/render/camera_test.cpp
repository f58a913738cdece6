#include "platform/render/camera.h"
#include "platform/core/reflection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/render_types.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

constexpr float kTolerance = 1e-4f;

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
  void SetUp() override {
    RegisterRenderTypes(TypeRegistry::Global());
    display.SetSize({1000, 1000});
    scene.SetService(&display);
    camera = scene.CreateEntity("Camera")->AddComponent<Camera>();
    camera->fieldOfView = 90;
    camera->nearClipPlane = 0.5f;
    camera->farClipPlane = 100;
  }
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
  for (auto& c : cases) {
    ExpectNear(camera->ViewportToWorldPoint(c.viewport), c.world, "to world");
    ExpectNear(camera->WorldToViewportPoint(c.world), c.viewport, "back to viewport");
  }
}

TEST_F(CameraTest, ScreenPointsFollowTheCameraPlacementAndAspect) {
  display.SetSize({2000, 1000});  // aspect 2: the view is twice as wide
  camera->transform().SetPosition({1, 2, 3});
  camera->transform().SetRotation(Quat::AngleAxis(90, Vec3::Up()));  // forward is +x
  ExpectNear(camera->ScreenToWorldPoint({2000, 500, 5}), {6, 2, -7}, "right edge");
  ExpectNear(camera->WorldToScreenPoint({6, 7, 3}), {1000, 1000, 5}, "top centre");
  Vec3 behind = camera->WorldToScreenPoint({-4, 2, 3});
  EXPECT_NEAR(behind.z, -5, kTolerance) << "a point behind has a negative depth";
}

TEST_F(CameraTest, ScreenRayStartsOnTheNearPlaneAndPassesThroughThePoint) {
  camera->transform().SetPosition({0, 1, -2});
  camera->transform().SetRotation(Quat::Euler({20, 30, 0}));
  const Vec2 pixels[] = {{500, 500}, {0, 0}, {1000, 250}, {123, 987}};
  for (Vec2 p : pixels) {
    Ray ray = camera->ScreenPointToRay(p);
    EXPECT_NEAR(ray.direction.Length(), 1, kTolerance);
    Vec3 origin = camera->WorldToScreenPoint(ray.origin);
    ExpectNear(origin, {p.x, p.y, 0.5f}, "origin on the near plane under the pixel", 1e-2f);
    Vec3 far = camera->WorldToScreenPoint(ray.GetPoint(40));
    EXPECT_NEAR(far.x, p.x, 1e-2f) << "the ray stays under the pixel";
    EXPECT_NEAR(far.y, p.y, 1e-2f);
  }
  ExpectNear(camera->ScreenPointToRay({500, 500}).direction, camera->transform().forward(),
             "the centre ray looks forward");
}

TEST_F(CameraTest, ProjectionMatricesAgreeWithViewportPoints) {
  // A GL backend draws with these matrices; they must put points where the
  // viewport functions say.
  camera->transform().SetPosition({3, -1, 2});
  camera->transform().SetRotation(Quat::Euler({-10, 140, 5}));
  Mat4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
  const Vec3 viewportPoints[] = {{0.5f, 0.5f, 7}, {0.1f, 0.9f, 2}, {0.8f, 0.3f, 50}};
  for (const Vec3& v : viewportPoints) {
    Vec3 ndc = viewProjection.TransformPoint(camera->ViewportToWorldPoint(v));
    EXPECT_NEAR(ndc.x, v.x * 2 - 1, kTolerance);
    EXPECT_NEAR(ndc.y, v.y * 2 - 1, kTolerance);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
  }
}

TEST_F(CameraTest, BoxesAreTestedAgainstTheViewPlanes) {
  camera->transform().SetPosition({0, 0, -5});
  struct Case {
    const char* what;
    Bounds box;
    bool visible;
  } cases[] = {
      {"in front", {{0, 0, 5}, {1, 1, 1}}, true},
      {"behind", {{0, 0, -10}, {1, 1, 1}}, false},
      {"around the camera", {{0, 0, -5}, {1, 1, 1}}, true},
      {"closer than the near plane", {{0, 0, -4.8f}, {0.1f, 0.1f, 0.1f}}, false},
      {"beyond the far plane", {{0, 0, 100}, {1, 1, 1}}, false},
      {"just before the far plane", {{0, 0, 94}, {1, 1, 1}}, true},
      {"left of the view", {{-20, 0, 5}, {1, 1, 1}}, false},
      {"crossing the left edge", {{-10.5f, 0, 5}, {1, 1, 1}}, true},
      {"above the view", {{0, 20, 5}, {1, 1, 1}}, false},
      {"a flat box in view", {{2, 2, 5}, {1, 0, 1}}, true},
  };
  auto planes = camera->CalculateFrustumPlanes();
  for (auto& c : cases) EXPECT_EQ(Camera::TestPlanesAABB(planes, c.box), c.visible) << c.what;
}

TEST_F(CameraTest, ViewPlanesPointInwardInTheOrderLeftRightBottomTopNearFar) {
  camera->transform().SetRotation(Quat::AngleAxis(180, Vec3::Up()));  // looking down -z
  auto planes = camera->CalculateFrustumPlanes();
  // Points just inside each plane, on the camera's left, right, ... sides.
  const Vec3 justOutside[] = {{11, 0, -10}, {-11, 0, -10}, {0, -11, -10},
                              {0, 11, -10}, {0, 0, -0.4f}, {0, 0, -101}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_GT(planes[i].SignedDistance({0, 0, -10}), 0) << "plane " << i;
    EXPECT_LT(planes[i].SignedDistance(justOutside[i]), 0) << "plane " << i;
  }
}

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
  EXPECT_EQ(Camera::Main(), main);

  scene.DestroyImmediate(tagged);
  scene.DestroyImmediate(&camera->entity());
  EXPECT_EQ(Camera::Main(), nullptr) << "the disabled one is not a fallback";
  later->SetEnabled(true);
  EXPECT_EQ(Camera::Main(), later);
  Scene other;
  EXPECT_EQ(Camera::Main(other), nullptr);
}

TEST_F(CameraTest, TemplateCamerasAreNeverMain) {
  Scene templates(false);
  Entity* t = templates.CreateEntity("Template");
  t->SetTag("MainCamera");
  t->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), camera);
  Entity* copy = scene.Instantiate(*t);
  EXPECT_EQ(Camera::Main(), copy->GetComponent<Camera>());
}

TEST_F(CameraTest, RejectsAnEmptyScreen) {
  EXPECT_THROW(display.SetSize({0, 100}), std::invalid_argument);
  EXPECT_THROW(display.SetSize({100, -1}), std::invalid_argument);
  EXPECT_EQ(camera->display().width(), 1000);
}

TEST_F(CameraTest, AScreenWithoutADisplayIsTheReferenceScreen) {
  Scene bare;
  Camera* other = bare.CreateEntity("Camera")->AddComponent<Camera>();
  EXPECT_EQ(other->display().size(), ui::Display::kDefaultSize);
  EXPECT_FLOAT_EQ(other->aspect(), 1080.0f / 1920.0f);
}

}  // namespace
}  // namespace engine
