#include "platform/render/camera.h"

#include "platform/core/reflection.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace engine {
namespace {

uint64_t g_nextSerial = 1;

// Enabled cameras in creation order: Main() looks here instead of walking
// every component of every scene.
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
}

Camera::Camera() : creationSerial_(g_nextSerial++) {}

Camera::~Camera() {
  std::erase(EnabledCameras(), this);
}

const ui::Display& Camera::display() const {
  return ui::Display::Of(scene());
}

float Camera::aspect() const {
  return display().aspect();
}

float Camera::TanHalfFov() const {
  return std::tan(fieldOfView * Quat::kDegToRad * 0.5f);
}

Mat4 Camera::worldToCameraMatrix() const {
  // Inverse of the unscaled camera placement, then z flipped for GL eye space.
  Mat4 placement = Mat4::TRS(transform().position(), transform().rotation(), Vec3::One());
  Mat4 flip;
  flip.at(2, 2) = -1;
  return flip * placement.Inverse();
}

Mat4 Camera::projectionMatrix() const {
  return Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::ViewportDirection(Vec2 viewport) const {
  float tanY = TanHalfFov();
  float tanX = tanY * aspect();
  return {(viewport.x * 2 - 1) * tanX, (viewport.y * 2 - 1) * tanY, 1.0f};
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
  Vec3 local = ViewportDirection(viewport);
  Quat rotation = transform().rotation();
  Ray ray;
  ray.origin = transform().position() + rotation * (local * nearClipPlane);
  ray.direction = (rotation * local).Normalized();
  return ray;
}

Ray Camera::ScreenPointToRay(Vec2 pixels) const {
  const Vec2 screen = display().size();
  return ViewportPointToRay({pixels.x / screen.x, pixels.y / screen.y});
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  Vec3 local = ViewportDirection({viewport.x, viewport.y}) * viewport.z;
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Vec2 size = display().size();
  return ViewportToWorldPoint({screen.x / size.x, screen.y / size.y, screen.z});
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Vec3 local = transform().rotation().Inverse() * (world - transform().position());
  float tanY = TanHalfFov();
  float tanX = tanY * aspect();
  return {0.5f + local.x / (local.z * tanX) * 0.5f, 0.5f + local.y / (local.z * tanY) * 0.5f,
          local.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 v = WorldToViewportPoint(world);
  const Vec2 size = display().size();
  return {v.x * size.x, v.y * size.y, v.z};
}

std::array<Plane, 6> Camera::CalculateFrustumPlanes() const {
  float tanY = TanHalfFov();
  float tanX = tanY * aspect();
  Quat rotation = transform().rotation();
  Vec3 position = transform().position();
  Vec3 forward = rotation * Vec3::Forward();
  // Camera-space inward normals of the side planes, which meet at the eye.
  const Vec3 sides[4] = {{1, 0, tanX}, {-1, 0, tanX}, {0, 1, tanY}, {0, -1, tanY}};
  std::array<Plane, 6> planes;
  for (int i = 0; i < 4; ++i) planes[i] = Plane::FromPointNormal(position, rotation * sides[i]);
  planes[4] = Plane::FromPointNormal(position + forward * nearClipPlane, forward);
  planes[5] = Plane::FromPointNormal(position + forward * farClipPlane, -forward);
  return planes;
}

bool Camera::TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds) {
  for (const Plane& p : planes) {
    // The box corner furthest along the normal; if even it is outside, the
    // whole box is.
    float reach = std::fabs(p.normal.x) * bounds.extents.x +
                  std::fabs(p.normal.y) * bounds.extents.y +
                  std::fabs(p.normal.z) * bounds.extents.z;
    if (p.SignedDistance(bounds.center) + reach < 0) return false;
  }
  return true;
}

Camera* Camera::Main() {
  Camera* first = nullptr;
  for (Camera* c : EnabledCameras()) {
    if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
    if (c->entity().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Camera* Camera::Main(const Scene& scene) {
  Camera* first = nullptr;
  for (Camera* c : EnabledCameras()) {
    if (!c->IsAlive() || !c->IsActiveAndEnabled() || &c->scene() != &scene) continue;
    if (c->entity().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::OnEnabled() {
  auto& cameras = EnabledCameras();
  if (std::find(cameras.begin(), cameras.end(), this) != cameras.end()) return;
  auto at = std::lower_bound(cameras.begin(), cameras.end(), this, [](Camera* a, Camera* b) {
    return a->creationSerial_ < b->creationSerial_;
  });
  cameras.insert(at, this);
}

void Camera::OnDisabled() {
  std::erase(EnabledCameras(), this);
}

void Camera::Validate(ContentReport& report) const {
  const std::string where = entity().name();
  if (!(fieldOfView > 0 && fieldOfView < 180))
    report.Error(where, "Camera: fieldOfView must lie between 0 and 180 degrees, got " +
                            std::to_string(fieldOfView));
  if (!(nearClipPlane > 0))
    report.Error(where,
                 "Camera: nearClipPlane must be positive, got " + std::to_string(nearClipPlane));
  if (!(farClipPlane > nearClipPlane))
    report.Error(where, "Camera: farClipPlane must be beyond nearClipPlane, got " +
                            std::to_string(farClipPlane));
}

}  // namespace engine
