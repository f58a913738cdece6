/*
 * Derives vectors and random values by plain arithmetic on arguments taken by value, so the
 * caller's vectors never change. The random functions of both namespaces draw through Between and
 * thus share one generator, which makes their results depend on the order of calls.
 */
#include "framework/utility/vector_extensions.h"

#include <algorithm>

#include "framework/utility/number_extensions.h"
#include "platform/core/random.h"

namespace MIRN::Systems::Utility {
namespace {
// Sorts the two ends before drawing, so a range given as (5, 2) draws between 2 and 5.
float Between(float a, float b) {
  return engine::Random::Shared().Range(std::min(a, b), std::max(a, b));
}
}  // namespace

engine::Vec2 Vector2Extensions::TextureCoordToLocalPosition(engine::Vec2 coord, engine::Vec2 size) {
  // With size (4, 2), the corner (0, 0) becomes (-2, -1) and the middle (2, 1) becomes (0, 0).
  return {coord.x - size.x * 0.5f, coord.y - size.y * 0.5f};
}

engine::Vec2 Vector2Extensions::LocalPositionToTextureCoord(engine::Vec2 localPosition,
                                                            engine::Vec2 size) {
  return {localPosition.x + size.x * 0.5f, localPosition.y + size.y * 0.5f};
}

float Vector2Extensions::Random(engine::Vec2 range) {
  return Between(range.x, range.y);
}

engine::Vec2 Vector2Extensions::SetX(engine::Vec2 v, float value) {
  v.x = value;
  return v;
}

engine::Vec2 Vector2Extensions::SetY(engine::Vec2 v, float value) {
  v.y = value;
  return v;
}

engine::Vec3 Vector3Extensions::SetX(engine::Vec3 v, float value) {
  v.x = value;
  return v;
}

engine::Vec3 Vector3Extensions::SetY(engine::Vec3 v, float value) {
  v.y = value;
  return v;
}

engine::Vec3 Vector3Extensions::SetZ(engine::Vec3 v, float value) {
  v.z = value;
  return v;
}

engine::Vec3 Vector3Extensions::Random(engine::Vec3 vector1, engine::Vec3 vector2) {
  // Separate statements fix the drawing order x, y, z.
  const float x = Between(vector1.x, vector2.x);
  const float y = Between(vector1.y, vector2.y);
  const float z = Between(vector1.z, vector2.z);
  return {x, y, z};
}

engine::Vec3 Vector3Extensions::GetWorldPos(engine::Vec3 vector1, float width, float height) {
  // The y axis is flipped, so a growing input y moves down. With width 4 and height 2, (0, 0)
  // gives (-1.5, 1, 0) and (3, 1) gives (1.5, 0, 0).
  return {vector1.x - width * 0.5f + 0.5f, height * 0.5f - vector1.y, 0.0f};
}

engine::Vec3Int Vector3IntExtensions::ToVector3Int(engine::Vec3 val) {
  return {FloatExtensions::ToInt(val.x), FloatExtensions::ToInt(val.y),
          FloatExtensions::ToInt(val.z)};
}

}  // namespace MIRN::Systems::Utility
