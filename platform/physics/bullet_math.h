// Conversions between the engine's math types and Bullet's (internal to the
// physics module).
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/core/math.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
  return btTransform(ToBt(q), ToBt(p));
}
inline Vec3 ToEngine(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat ToEngine(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

}  // namespace engine::physics_detail
