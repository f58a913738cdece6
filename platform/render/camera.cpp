/*
 * Turns the entity's position and rotation plus the lens fields into matrices, rays, point
 * conversions and frustum planes, all computed afresh on each call. HalfExtents() is the shared
 * base: the viewport conversions, the planes and the orthographic projection build on it, and the
 * screen variants only add a division or multiplication by the display size. Separately, one list
 * for the whole process holds the enabled cameras; OnEnabled() and OnDisabled() maintain it and
 * Main() searches it.
 */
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

// Serials are handed out in construction order and give the camera list its order. The counter has
// no lock and relies on main-thread use.
uint64_t g_nextSerial = 1;

// Enabled cameras in creation order: Main() looks here instead of walking
// every component of every scene.
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView, "Vertical field of view in degrees");
  t.Field("nearClipPlane", &Camera::nearClipPlane, "Nearest distance drawn");
  t.Field("farClipPlane", &Camera::farClipPlane, "Farthest distance drawn");
  t.Field("orthographic", &Camera::orthographic, "Draws without perspective when set");
  t.Field("orthographicSize", &Camera::orthographicSize,
          "Half the view's height in world units when orthographic");
  t.Field("backgroundColor", &Camera::backgroundColor, "Colour the view is cleared to");
}

Camera::Camera() : creationSerial_(g_nextSerial++) {}

Camera::~Camera() {
  // Erases again what OnDisabled() normally removed, so the list cannot keep a pointer to a
  // destroyed camera; erasing an absent one does nothing.
  std::erase(EnabledCameras(), this);
}

const ui::Display& Camera::display() const {
  return ui::Display::Of(scene());
}

float Camera::aspect() const {
  return display().aspect();
}

Vec2 Camera::HalfExtents() const {
  // The perspective value is the tangent of half the angle, the half height at depth 1. At 60
  // degrees it is about 0.577, and an aspect of 2 makes the half width about 1.155. An
  // orthographicSize of 5 at that aspect gives (10, 5).
  const float halfHeight =
      orthographic ? orthographicSize : std::tan(fieldOfView * Quat::kDegToRad * 0.5f);
  return {halfHeight * aspect(), halfHeight};
}

Mat4 Camera::worldToCameraMatrix() const {
  // Inverse of the unscaled camera placement, then z flipped for GL eye space.
  Mat4 placement = Mat4::TRS(transform().position(), transform().rotation(), Vec3::One());
  Mat4 flip;
  // Only this entry is set, so a default Mat4 has to be the identity. A point 4 units ahead ends
  // up at eye z -4.
  flip.at(2, 2) = -1;
  return flip * placement.Inverse();
}

Mat4 Camera::projectionMatrix() const {
  if (!orthographic) return Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
  const Vec2 half = HalfExtents();
  const float depth = farClipPlane - nearClipPlane;
  Mat4 m;
  m.at(0, 0) = 1 / half.x;
  m.at(1, 1) = 1 / half.y;
  // Maps eye depth linearly to -1..1. With near 1 and far 11 the two entries are -0.2 and -1.2, so
  // eye z -1 gives 0.2 - 1.2 = -1 and eye z -11 gives 2.2 - 1.2 = 1.
  m.at(2, 2) = -2 / depth;
  m.at(2, 3) = -(farClipPlane + nearClipPlane) / depth;
  return m;
}

Vec3 Camera::ViewportToCameraSpace(const Vec3& viewport) const {
  const Vec2 half = HalfExtents();
  // A perspective view widens with depth, an orthographic one does not. For half extents (2, 1),
  // viewport (1, 0.5, 3) becomes (6, 0, 3) in perspective and (2, 0, 3) in orthographic.
  const float scale = orthographic ? 1.0f : viewport.z;
  return {(viewport.x * 2 - 1) * half.x * scale, (viewport.y * 2 - 1) * half.y * scale, viewport.z};
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
  const Quat rotation = transform().rotation();
  Ray ray;
  ray.origin = transform().position() +
               rotation * ViewportToCameraSpace({viewport.x, viewport.y, nearClipPlane});
  // In perspective the point at depth 1 doubles as the direction from the eye; another positive
  // depth would give the same vector once normalized.
  ray.direction =
      orthographic ? rotation * Vec3::Forward()
                   : (rotation * ViewportToCameraSpace({viewport.x, viewport.y, 1})).Normalized();
  return ray;
}

Ray Camera::ScreenPointToRay(Vec2 pixels) const {
  const Vec2 screen = display().size();
  return ViewportPointToRay({pixels.x / screen.x, pixels.y / screen.y});
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  return transform().position() + transform().rotation() * ViewportToCameraSpace(viewport);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Vec2 size = display().size();
  return ViewportToWorldPoint({screen.x / size.x, screen.y / size.y, screen.z});
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  // Undoes the placement in reverse order, translation first and then rotation, making this the
  // inverse of ViewportToWorldPoint().
  const Vec3 local = transform().rotation().Inverse() * (world - transform().position());
  const Vec2 half = HalfExtents();
  const float scale = orthographic ? 1.0f : local.z;
  // With half extents (2, 1), a perspective local point (6, 0, 3) gives x = 0.5 + 6 / (3 * 2) *
  // 0.5 = 1, the right edge, and y = 0.5.
  return {0.5f + local.x / (scale * half.x) * 0.5f, 0.5f + local.y / (scale * half.y) * 0.5f,
          local.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 v = WorldToViewportPoint(world);
  const Vec2 size = display().size();
  // Depth stays in world units, so z is not scaled by the display size.
  return {v.x * size.x, v.y * size.y, v.z};
}

std::array<Plane, 6> Camera::CalculateFrustumPlanes() const {
  const Vec2 half = HalfExtents();
  const Quat rotation = transform().rotation();
  const Vec3 position = transform().position();
  const Vec3 forward = rotation * Vec3::Forward();
  std::array<Plane, 6> planes;
  if (orthographic) {
    // Side planes parallel to the forward axis, half the view away from it.
    const Vec3 right = rotation * Vec3::Right(), up = rotation * Vec3::Up();
    planes[0] = Plane::FromPointNormal(position - right * half.x, right);
    planes[1] = Plane::FromPointNormal(position + right * half.x, -right);
    planes[2] = Plane::FromPointNormal(position - up * half.y, up);
    planes[3] = Plane::FromPointNormal(position + up * half.y, -up);
  } else {
    // Camera-space inward normals of the side planes, which meet at the eye.
    const Vec3 sides[4] = {{1, 0, half.x}, {-1, 0, half.x}, {0, 1, half.y}, {0, -1, half.y}};
    // For half width h the right edge runs along (h, 0, 1). Its dot product with (-1, 0, h) is 0,
    // while the view axis (0, 0, 1) gives h, which is positive and so inside.
    for (int i = 0; i < 4; ++i) planes[i] = Plane::FromPointNormal(position, rotation * sides[i]);
  }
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
    // Take normal (0.6, 0.8, 0) and extents (1, 2, 1): reach is 2.2. A centre at distance -2
    // leaves 0.2 and passes this plane; at -3 it leaves -0.8 and the box is rejected.
    if (p.SignedDistance(bounds.center) + reach < 0) return false;
  }
  return true;
}

Camera* Camera::Main() {
  Camera* first = nullptr;
  for (Camera* c : EnabledCameras()) {
    if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
    // A tagged camera ends the search at once, while an untagged one is only remembered, since a
    // tagged one may still follow.
    if (c->entity().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

Camera* Camera::Main(const Scene& scene) {
  Camera* first = nullptr;
  for (Camera* c : EnabledCameras()) {
    // Scenes are compared by address, as the list mixes cameras of all scenes.
    if (!c->IsAlive() || !c->IsActiveAndEnabled() || &c->scene() != &scene) continue;
    if (c->entity().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::OnEnabled() {
  auto& cameras = EnabledCameras();
  if (std::find(cameras.begin(), cameras.end(), this) != cameras.end()) return;
  // Inserts by serial instead of appending, so switching a camera off and on returns it to its old
  // place and does not change which one Main() prefers.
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
  // The negated form also catches NaN. 180 is excluded because the tangent of its half angle has
  // no finite value. The check applies to orthographic cameras too.
  if (!(fieldOfView > 0 && fieldOfView < 180))
    report.Error(where, "Camera: fieldOfView must lie between 0 and 180 degrees, got " +
                            std::to_string(fieldOfView));
  if (!(nearClipPlane > 0))
    report.Error(where,
                 "Camera: nearClipPlane must be positive, got " + std::to_string(nearClipPlane));
  if (!(farClipPlane > nearClipPlane))
    report.Error(where, "Camera: farClipPlane must be beyond nearClipPlane, got " +
                            std::to_string(farClipPlane));
  if (orthographic && !(orthographicSize > 0))
    report.Error(where, "Camera: orthographicSize must be positive, got " +
                            std::to_string(orthographicSize));
}

}  // namespace engine
