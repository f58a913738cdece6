// Value types of the engine: vectors, quaternion, 4x4 matrix, colour, plane,
// ray and axis-aligned bounds. Plain structs with float members; the rotation
// convention is a unit quaternion, matrices are column-major (as OpenGL).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  // Compares components exactly, with no tolerance, so two results that differ by one rounding
  // step are unequal.
  friend bool operator==(const Vec2&, const Vec2&) = default;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  float Length() const { return std::sqrt(x * x + y * y); }
  // t is not clamped: from 2 to 6, t = 0.5 gives 4 and t = 1.5 overshoots to 8.
  static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
  static Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  float SqrLength() const { return x * x + y * y + z * z; }
  // A length of 1e-12 or less gives the zero vector instead of a division by almost nothing.
  // Quat::AngleAxis and Plane::FromPointNormal inherit this result for a missing direction.
  Vec3 Normalized() const {
    float l = Length();
    return l > 1e-12f ? *this / l : Vec3{};
  }
  static float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the arguments sets the sign: Cross(Right(), Up()) is Forward(), and swapping them
  // gives its negative.
  static Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
  static float Distance(const Vec3& a, const Vec3& b) { return (a - b).Length(); }
  // Works per component, so the result may equal neither input: (1, 5, 2) and (3, 4, 2) give (1,
  // 4, 2). Bounds::Encapsulate uses this to find a common corner.
  static Vec3 Min(const Vec3& a, const Vec3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  }
  static Vec3 Max(const Vec3& a, const Vec3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
};
inline Vec3 operator*(float s, const Vec3& v) {
  return v * s;
}

struct Vec3Int {
  int32_t x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3Int&, const Vec3Int&) = default;
};

struct ColorRGBA {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const ColorRGBA&, const ColorRGBA&) = default;
  // Alpha is blended like the colour channels, and t is not clamped.
  static ColorRGBA Lerp(const ColorRGBA& x, const ColorRGBA& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
};

// Unit quaternion (x, y, z, w).
struct Quat {
  // w = 1 makes a default Quat the identity, which Identity, AngleAxis and Normalized rely on when
  // they return {}.
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(const Quat&, const Quat&) = default;

  static Quat Identity() { return {}; }
  // A zero axis (e.g. the cross product of parallel vectors) is no turn.
  static Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = axis.Normalized();
    if (n.SqrLength() == 0) return {};
    // The rotation formula applies the quaternion twice, hence the half angle: 90 degrees about Up
    // stores y and w of about 0.7071.
    float half = degrees * 0.5f * kDegToRad;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
  }
  // Rotation by Euler angles in degrees, applied z, then x, then y.
  static Quat Euler(const Vec3& degrees) {
    // The rightmost factor acts on a vector first, so reordering these factors changes the
    // rotation.
    return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
           AngleAxis(degrees.z, Vec3::Forward());
  }
  // Rotation whose forward (+z) looks along `forward` with `up` as near up as possible.
  static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());

  // Composes so that (a * b) * v equals a * (b * v). The result is not renormalized, so long
  // chains slowly drift from unit length.
  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Rotates without building a matrix, and is correct for unit quaternions only. Turning (0, 0, 1)
  // by 90 degrees about Up: t is (1.414, 0, 0), t * w adds (1, 0, 0) and the last cross product
  // adds (0, 0, -1), which leaves (1, 0, 0).
  Vec3 operator*(const Vec3& v) const {
    Vec3 q{x, y, z};
    Vec3 t = Vec3::Cross(q, v) * 2.0f;
    return v + t * w + Vec3::Cross(q, t);
  }
  // Negating the vector part inverts a unit quaternion only; there is no division by the squared
  // length.
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 0 ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  static Quat Slerp(Quat a, Quat b, float t);

  static constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
};

// Column-major 4x4 matrix: m[column * 4 + row].
struct Mat4 {
  // The ones sit at indices 0, 5, 10 and 15, so a default matrix is the identity.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 Identity() { return {}; }
  static Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s);
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
  static Mat4 LookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
  Mat4 operator*(const Mat4& o) const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 TransformVector(const Vec3& v) const;
  Mat4 Inverse() const;
  // Takes the row first although storage runs by column: at(0, 3) is m[12]. Indices are not
  // checked.
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
};

// The plane of points p with Dot(normal, p) + distance == 0.
struct Plane {
  Vec3 normal{0, 1, 0};
  float distance = 0;
  // Normalizing makes SignedDistance a true length. Point (0, 3, 0) with normal (0, 2, 0) gives
  // distance -3, so (0, 5, 0) lies at +2.
  static Plane FromPointNormal(const Vec3& point, const Vec3& normal) {
    Vec3 n = normal.Normalized();
    return {n, -Vec3::Dot(n, point)};
  }
  float SignedDistance(const Vec3& p) const { return Vec3::Dot(normal, p) + distance; }
};

struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  // t counts multiples of direction, so it is a length only when direction is a unit vector.
  Vec3 GetPoint(float t) const { return origin + direction * t; }
  // Distance along the ray to the plane, if the ray is not parallel to it and
  // the hit lies ahead.
  bool Intersect(const Plane& plane, float& enter) const {
    float denom = Vec3::Dot(plane.normal, direction);
    // Nearly parallel rays count as a miss, even when the origin lies in the plane; dividing by
    // such a denom would blow up.
    if (std::fabs(denom) < 1e-8f) {
      enter = 0;
      return false;
    }
    // Solves Dot(normal, origin + direction * t) + distance = 0 for t. From (0, 5, 0) straight
    // down to the default plane, denom is -1 and enter is 5.
    enter = -(Vec3::Dot(plane.normal, origin) + plane.distance) / denom;
    // A hit behind the origin returns false but leaves its negative value in enter, unlike the
    // parallel case, which leaves 0.
    return enter >= 0;
  }
};

// Axis-aligned box given by centre and half extents.
struct Bounds {
  // A default box is the single point at the origin, so a union grown from one also takes in the
  // origin.
  Vec3 center;
  Vec3 extents;
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  // Corners (0, 0, 0) and (4, 2, 6) give centre and extents of (2, 1, 3). Swapped corners would
  // give negative extents, and Contains would then reject every point.
  static Bounds FromMinMax(const Vec3& mn, const Vec3& mx) {
    return {(mn + mx) * 0.5f, (mx - mn) * 0.5f};
  }
  void Encapsulate(const Bounds& o) {
    *this = FromMinMax(Vec3::Min(min(), o.min()), Vec3::Max(max(), o.max()));
  }
  // The faces belong to the box, so a box of zero size still contains its centre.
  bool Contains(const Vec3& p) const {
    Vec3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
};

// lo is applied last, so it wins if lo exceeds hi.
inline float Clamp(float v, float lo, float hi) {
  return std::max(lo, std::min(hi, v));
}
inline float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace engine
