// Helpers on engine::Vec2, Vec3 and Vec3Int: copies with one coordinate
// replaced, random points between two ends (both included, drawn from
// engine::Random::Shared()), and the conversions between texture, local and
// grid positions. Stateless.
#pragma once

#include "platform/core/math.h"

namespace MIRN::Systems::Utility {

namespace Vector2Extensions {
// coord - size x 0.5: a position from a corner becomes one from the centre.
engine::Vec2 TextureCoordToLocalPosition(engine::Vec2 coord, engine::Vec2 size);
// localPosition + size x 0.5, the inverse.
engine::Vec2 LocalPositionToTextureCoord(engine::Vec2 localPosition, engine::Vec2 size);
// A random float between x and y, both included, in either order.
float Random(engine::Vec2 range);
engine::Vec2 SetX(engine::Vec2 v, float value);
engine::Vec2 SetY(engine::Vec2 v, float value);
}  // namespace Vector2Extensions

namespace Vector3Extensions {
engine::Vec3 SetX(engine::Vec3 v, float value);
engine::Vec3 SetY(engine::Vec3 v, float value);
engine::Vec3 SetZ(engine::Vec3 v, float value);
// Each coordinate random between the matching coordinates, drawn x, y, z.
engine::Vec3 Random(engine::Vec3 vector1, engine::Vec3 vector2);
// (x - width x 0.5 + 0.5, height x 0.5 - y, 0): the input's z is dropped.
engine::Vec3 GetWorldPos(engine::Vec3 vector1, float width, float height);
}  // namespace Vector3Extensions

namespace Vector3IntExtensions {
// Each coordinate through FloatExtensions::ToInt (nearest, halves to even);
// throws std::overflow_error for NaN or a value beyond the int range.
engine::Vec3Int ToVector3Int(engine::Vec3 val);
}  // namespace Vector3IntExtensions

}  // namespace MIRN::Systems::Utility
