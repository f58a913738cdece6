#include "platform/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace engine {
namespace {

constexpr float kDeg = 3.14159265358979323846f / 180.0f;

std::string Str(const Vec3& v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

::testing::AssertionResult Near(const Vec3& a, const Vec3& b, float tolerance) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
      std::fabs(a.z - b.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Str(a) << " is not " << Str(b) << " within " << tolerance;
}

bool Finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

float Norm(const Quat& q) {
  return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

// Two quaternions are the same rotation when they move the three axes alike
// (q and -q included).
::testing::AssertionResult SameRotation(const Quat& a, const Quat& b, float tolerance) {
  for (const Vec3& axis : {Vec3::Right(), Vec3::Up(), Vec3::Forward()}) {
    if (auto r = Near(a * axis, b * axis, tolerance); !r) return r << " turning " << Str(axis);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult NearIdentity(const Mat4& m, float tolerance) {
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float expected = row == col ? 1.0f : 0.0f;
      if (std::fabs(m.at(row, col) - expected) > tolerance)
        return ::testing::AssertionFailure()
               << "element (" << row << ", " << col << ") is " << m.at(row, col);
    }
  return ::testing::AssertionSuccess();
}

// Single-axis rotations written out, independent of Quat: the right-hand rule
// about each axis, so that with +y up and +z forward a positive turn about y
// takes forward to the right.
Vec3 TurnX(float degrees, const Vec3& v) {
  float c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
  return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}
Vec3 TurnY(float degrees, const Vec3& v) {
  float c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
Vec3 TurnZ(float degrees, const Vec3& v) {
  float c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Generic Euler angles, well away from gimbal lock (|x| < 90).
const Vec3 kAngles[] = {
    {0, 0, 0},      {30, 0, 0},    {0, 45, 0},     {0, 0, 60},      {10, 20, 30},
    {-40, 130, 75}, {85, -170, 5}, {-85, 10, 179}, {45, 270, -120}, {1, 359, 2},
};

const Vec3 kVectors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, -2, 3}, {-0.3f, 0.8f, 0.5f}};

TEST(Quat, AxisConventions) {
  struct Case {
    Vec3 axis;
    Vec3 from, to;  // a +90 degree turn about axis takes from to to
  };
  const Case cases[] = {
      {Vec3::Up(), Vec3::Forward(), Vec3::Right()},
      {Vec3::Right(), Vec3::Up(), Vec3::Forward()},
      {Vec3::Forward(), Vec3::Right(), Vec3::Up()},
      {{0, 5, 0}, Vec3::Forward(), Vec3::Right()},  // the axis need not be unit
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(Quat::AngleAxis(90, c.axis) * c.from, c.to, 1e-6f)) << Str(c.axis);
  // No axis (say the cross product of parallel vectors): no turn, and still a
  // unit quaternion, so that products with it stay rotations.
  Quat none = Quat::AngleAxis(90, {});
  EXPECT_NEAR(Norm(none), 1.0f, 1e-6f);
  EXPECT_NEAR(((none * Quat::Euler({10, 20, 30})) * Vec3::Forward()).Length(), 1.0f, 1e-6f);
}

TEST(Quat, EulerTurnsZThenXThenY) {
  for (const Vec3& a : kAngles) {
    Quat q = Quat::Euler(a);
    EXPECT_NEAR(Norm(q), 1.0f, 1e-6f);
    for (const Vec3& v : kVectors)
      EXPECT_TRUE(Near(q * v, TurnY(a.y, TurnX(a.x, TurnZ(a.z, v))), 1e-5f))
          << "angles " << Str(a) << ", vector " << Str(v);
  }
}

// The inverse of Quat::Euler is Transform::localEulerAngles.
TEST(Quat, EulerRoundTripsThroughTransformAwayFromGimbalLock) {
  Scene scene;
  Transform& t = scene.CreateEntity("e")->transform();
  auto wrap = [](float degrees) {
    float w = std::fmod(degrees, 360.0f);
    return w < 0 ? w + 360.0f : w;
  };
  auto angleDifference = [&](float a, float b) {
    float d = std::fabs(wrap(a) - wrap(b));
    return std::min(d, 360.0f - d);
  };
  for (const Vec3& a : kAngles) {
    t.SetLocalEulerAngles(a);
    Vec3 back = t.localEulerAngles();
    for (float c : {back.x, back.y, back.z}) {
      EXPECT_GE(c, 0.0f) << Str(a);
      EXPECT_LT(c, 360.0f) << Str(a);
    }
    EXPECT_LT(angleDifference(back.x, a.x), 2e-3f) << Str(a) << " -> " << Str(back);
    EXPECT_LT(angleDifference(back.y, a.y), 2e-3f) << Str(a) << " -> " << Str(back);
    EXPECT_LT(angleDifference(back.z, a.z), 2e-3f) << Str(a) << " -> " << Str(back);
  }
  // At the lock itself the angles are not unique (z folds into y), but they
  // must still give the same rotation. asin near 1 resolves the pitch to
  // about 0.02 degrees in float, hence the looser tolerance.
  for (const Vec3& a : {Vec3{90, 40, 0}, Vec3{90, 40, 30}, Vec3{-90, 10, 120}, Vec3{90, 0, -75}}) {
    t.SetLocalEulerAngles(a);
    Vec3 back = t.localEulerAngles();
    EXPECT_TRUE(SameRotation(Quat::Euler(back), Quat::Euler(a), 1e-3f))
        << Str(a) << " -> " << Str(back);
  }
}

TEST(Quat, ProductInverseAndVectorRotation) {
  for (const Vec3& a : kAngles) {
    Quat q = Quat::Euler(a);
    Quat r = Quat::AngleAxis(a.x + a.y, {1, 2, -3});
    EXPECT_TRUE(SameRotation(q * q.Inverse(), Quat::Identity(), 1e-6f)) << Str(a);
    EXPECT_TRUE(SameRotation(q.Inverse() * q, Quat::Identity(), 1e-6f)) << Str(a);
    Quat minus{-q.x, -q.y, -q.z, -q.w};
    Mat4 m = Mat4::TRS({}, q, Vec3::One());
    for (const Vec3& v : kVectors) {
      // The product turns by the right factor first.
      EXPECT_TRUE(Near((q * r) * v, q * (r * v), 1e-5f)) << Str(a);
      EXPECT_TRUE(Near(q.Inverse() * (q * v), v, 1e-5f)) << Str(a);
      EXPECT_NEAR((q * v).Length(), v.Length(), 1e-5f) << Str(a);
      EXPECT_TRUE(Near(minus * v, q * v, 1e-6f)) << Str(a);
      // The rotation matrix of the quaternion turns vectors the same way.
      EXPECT_TRUE(Near(m.TransformVector(v), q * v, 1e-5f)) << Str(a) << " " << Str(v);
    }
  }
}

TEST(Quat, SlerpEndsMidpointAndShortestPath) {
  struct Case {
    Quat a, b;
    float t;
    Quat expected;
  };
  const Quat q = Quat::Euler({10, 20, 30});
  const Quat p = Quat::Euler({-50, 100, 5});
  const Case cases[] = {
      {q, p, 0.0f, q},
      {q, p, 1.0f, p},
      // A 90 degree turn: half way is 45 degrees, a quarter 22.5.
      {Quat::Identity(), Quat::AngleAxis(90, Vec3::Up()), 0.5f, Quat::AngleAxis(45, Vec3::Up())},
      {Quat::Identity(), Quat::AngleAxis(90, Vec3::Up()), 0.25f,
       Quat::AngleAxis(22.5f, Vec3::Up())},
      {Quat::AngleAxis(30, {1, 1, 0}), Quat::AngleAxis(120, {1, 1, 0}), 0.5f,
       Quat::AngleAxis(75, {1, 1, 0})},
      // +270 degrees is -90 the short way: half way is -45, not +135.
      {Quat::Identity(), Quat::AngleAxis(270, Vec3::Up()), 0.5f, Quat::AngleAxis(-45, Vec3::Up())},
      // Close rotations (the blended branch) still land on the arc.
      {Quat::AngleAxis(10, Vec3::Right()), Quat::AngleAxis(11, Vec3::Right()), 0.5f,
       Quat::AngleAxis(10.5f, Vec3::Right())},
      // A rotation to itself written as -q: no turn at all.
      {q, Quat{-q.x, -q.y, -q.z, -q.w}, 0.5f, q},
  };
  for (const Case& c : cases) {
    Quat s = Quat::Slerp(c.a, c.b, c.t);
    ASSERT_TRUE(Finite(s));
    EXPECT_NEAR(Norm(s), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(s, c.expected, 1e-5f)) << "t " << c.t;
    // q and -q are one rotation: the other sign of b takes the same path.
    Quat minusB{-c.b.x, -c.b.y, -c.b.z, -c.b.w};
    EXPECT_TRUE(SameRotation(Quat::Slerp(c.a, minusB, c.t), s, 1e-5f)) << "t " << c.t;
  }
  // Constant speed along the arc: each tenth of t turns a tenth of the angle.
  Quat from = Quat::AngleAxis(20, {0, 1, 1});
  Quat to = Quat::AngleAxis(160, {0, 1, 1});
  for (int i = 0; i <= 10; ++i) {
    float t = i / 10.0f;
    EXPECT_TRUE(
        SameRotation(Quat::Slerp(from, to, t), Quat::AngleAxis(20 + 140 * t, {0, 1, 1}), 1e-5f))
        << t;
  }
}

TEST(Quat, LookRotationFacesTheDirectionWithUpAsNearAsPossible) {
  struct Case {
    Vec3 forward, up;
  };
  const Case cases[] = {
      {{0, 0, 1}, Vec3::Up()},
      {{0, 0, -1}, Vec3::Up()},
      {{1, 0, 0}, Vec3::Up()},
      {{-1, 0, 0}, Vec3::Up()},
      {{3, 4, 5}, Vec3::Up()},
      {{0.2f, -0.9f, 0.1f}, Vec3::Up()},
      {{1, 1, 1}, {0, 0, 2}},
      {{-2, 0.5f, -1}, {1, 1, 0}},
      {{0, 0, 1}, {1, 0, 0}},
      {{0, 0, 1}, {0, -1, 0}},   // upside down: roll by 180 degrees
      {{0, 0, -1}, {0, -1, 0}},  // half a turn about x
      {{0.1f, 0.2f, -1}, {0.1f, -1, 0.3f}},
  };
  for (const Case& c : cases) {
    Quat q = Quat::LookRotation(c.forward, c.up);
    ASSERT_TRUE(Finite(q));
    EXPECT_NEAR(Norm(q), 1.0f, 1e-6f);
    Vec3 f = c.forward.Normalized(), upDir = c.up.Normalized();
    EXPECT_TRUE(Near(q * Vec3::Forward(), f, 1e-5f)) << Str(c.forward) << " up " << Str(c.up);
    // Up stays in the plane of the given up and the direction, on its side:
    // the rotated right is level, and the rotated up is the given up with
    // its part along the direction removed.
    Vec3 expectedUp = (upDir - f * Vec3::Dot(upDir, f)).Normalized();
    EXPECT_TRUE(Near(q * Vec3::Up(), expectedUp, 1e-5f)) << Str(c.forward) << " up " << Str(c.up);
    EXPECT_NEAR(Vec3::Dot(q * Vec3::Right(), upDir), 0.0f, 1e-5f) << Str(c.forward);
  }
  // Along up itself there is no "as near as possible": any roll will do, but
  // the result must be a rotation that faces the direction, never NaN.
  const Case parallel[] = {
      {{0, 1, 0}, Vec3::Up()}, {{0, -1, 0}, Vec3::Up()},       {{0, 7, 0}, Vec3::Up()},
      {{0, 0, 1}, {0, 0, 1}},  {{0, 0, -1}, {0, 0, 1}},        {{1, 2, 3}, {2, 4, 6}},
      {{0, 1, 0}, {0, 0, 0}},  {{0, 1e-4f, 0}, {0, 1e-4f, 0}},
  };
  for (const Case& c : parallel) {
    Quat q = Quat::LookRotation(c.forward, c.up);
    ASSERT_TRUE(Finite(q)) << Str(c.forward) << " up " << Str(c.up);
    EXPECT_NEAR(Norm(q), 1.0f, 1e-6f);
    EXPECT_TRUE(Near(q * Vec3::Forward(), c.forward.Normalized(), 1e-5f))
        << Str(c.forward) << " up " << Str(c.up);
  }
  // No direction: no turn.
  EXPECT_TRUE(SameRotation(Quat::LookRotation({}, Vec3::Up()), Quat::Identity(), 0.0f));
}

struct Placement {
  Vec3 t;
  Quat r;
  Vec3 s;
  // The float error of an inverse grows with the translation over the
  // smallest scale (1e5 for the last one: a few units in its last place).
  float tolerance;
};
const Placement kPlacements[] = {
    {{0, 0, 0}, Quat::Identity(), {1, 1, 1}, 1e-6f},
    {{1, 2, 3}, Quat::Euler({10, 20, 30}), {1, 1, 1}, 1e-5f},
    {{-4, 0.5f, 9}, Quat::Euler({-60, 200, 15}), {2, 0.5f, 3}, 1e-5f},
    {{0, -7, 2}, Quat::AngleAxis(33, {1, -1, 2}), {-1, 1, 1}, 1e-5f},  // mirrored
    {{250, -1000, 40}, Quat::Euler({80, -45, 170}), {0.01f, 0.02f, 0.05f}, 1e-2f},
};

TEST(Mat4, TrsScalesThenRotatesThenTranslatesAndInverts) {
  for (const Placement& pl : kPlacements) {
    Mat4 m = Mat4::TRS(pl.t, pl.r, pl.s);
    Mat4 inv = m.Inverse();
    EXPECT_TRUE(NearIdentity(inv * m, pl.tolerance)) << Str(pl.t);
    EXPECT_TRUE(NearIdentity(m * inv, pl.tolerance)) << Str(pl.t);
    for (const Vec3& p : kVectors) {
      Vec3 world = m.TransformPoint(p);
      EXPECT_TRUE(Near(world, pl.t + pl.r * Vec3::Scale(pl.s, p), 1e-6f * (1 + pl.t.Length())))
          << Str(pl.t);
      EXPECT_TRUE(Near(inv.TransformPoint(world), p, pl.tolerance)) << Str(pl.t);
      // Directions ignore the translation.
      EXPECT_TRUE(Near(m.TransformVector(p), pl.r * Vec3::Scale(pl.s, p), 1e-5f)) << Str(pl.t);
    }
  }
}

TEST(Mat4, ProductComposesLikeTheTransformsAndTheirRotations) {
  for (const Placement& a : kPlacements)
    for (const Placement& b : kPlacements) {
      Mat4 ma = Mat4::TRS(a.t, a.r, a.s), mb = Mat4::TRS(b.t, b.r, b.s);
      Mat4 ab = ma * mb;
      float scale = std::max({1.0f, a.t.Length(), b.t.Length()});
      for (const Vec3& p : kVectors)
        EXPECT_TRUE(
            Near(ab.TransformPoint(p), ma.TransformPoint(mb.TransformPoint(p)), 1e-5f * scale))
            << Str(a.t) << " * " << Str(b.t);
      // Rotation matrices multiply as their quaternions do.
      Mat4 rotations = Mat4::TRS({}, a.r, Vec3::One()) * Mat4::TRS({}, b.r, Vec3::One());
      Mat4 product = Mat4::TRS({}, a.r * b.r, Vec3::One());
      for (int i = 0; i < 16; ++i) EXPECT_NEAR(rotations.m[i], product.m[i], 1e-5f) << i;
    }
}

TEST(Mat4, PerspectiveMapsTheFrustumToTheClipCube) {
  const float fov = 60, aspect = 16.0f / 9.0f, nearZ = 0.3f, farZ = 100;
  Mat4 p = Mat4::Perspective(fov, aspect, nearZ, farZ);
  float halfHeight = std::tan(fov * 0.5f * kDeg);
  struct Case {
    Vec3 view;  // the camera looks down -z in view space
    Vec3 clip;
  };
  const Case cases[] = {
      {{0, 0, -nearZ}, {0, 0, -1}},
      {{0, 0, -farZ}, {0, 0, 1}},
      {{0, 10 * halfHeight, -10}, {0, 1, p.TransformPoint({0, 0, -10}).z}},
      {{-5 * halfHeight * aspect, -5 * halfHeight, -5}, {-1, -1, p.TransformPoint({0, 0, -5}).z}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(p.TransformPoint(c.view), c.clip, 1e-4f));
  // Depth grows with distance.
  EXPECT_LT(p.TransformPoint({0, 0, -1}).z, p.TransformPoint({0, 0, -2}).z);
}

TEST(Mat4, LookAtPutsTheEyeAtTheOriginFacingDownMinusZ) {
  const Vec3 eye{3, 4, -5}, target{-1, 2, 7};
  Mat4 v = Mat4::LookAt(eye, target, Vec3::Up());
  EXPECT_TRUE(Near(v.TransformPoint(eye), {}, 1e-5f));
  EXPECT_TRUE(Near(v.TransformPoint(target), {0, 0, -Vec3::Distance(eye, target)}, 1e-4f));
  EXPECT_GT(v.TransformPoint(eye + Vec3::Up()).y, 0.0f);  // up stays up
  EXPECT_TRUE(Near(v.Inverse().TransformPoint({}), eye, 1e-4f));
  const Vec3 d{1, 2, 3};
  EXPECT_NEAR(v.TransformVector(d).Length(), d.Length(), 1e-5f);  // rigid
}

TEST(Plane, SignedDistanceIsPositiveOnTheNormalSide) {
  struct Case {
    Vec3 point, normal;  // the normal need not be unit
    Vec3 probe;
    float distance;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 1, 0}, {5, 2, -3}, 2},
      {{0, 0, 0}, {0, 1, 0}, {5, -2, -3}, -2},
      {{0, 3, 0}, {0, 10, 0}, {1, 3, 1}, 0},
      {{0, 3, 0}, {0, -1, 0}, {0, 0, 0}, 3},
      {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, std::sqrt(3.0f)},
      {{1, 1, 1}, {1, 1, 1}, {0, 0, 0}, -std::sqrt(3.0f)},
  };
  for (const Case& c : cases) {
    Plane plane = Plane::FromPointNormal(c.point, c.normal);
    EXPECT_NEAR(plane.normal.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(plane.SignedDistance(c.point), 0.0f, 1e-6f);
    EXPECT_NEAR(plane.SignedDistance(c.probe), c.distance, 1e-5f) << Str(c.probe);
  }
}

TEST(Ray, IntersectsAPlaneAheadOnly) {
  Plane ground = Plane::FromPointNormal({0, 1, 0}, Vec3::Up());
  struct Case {
    Ray ray;
    bool hits;
    Vec3 point;
  };
  const Case cases[] = {
      {{{0, 5, 0}, {0, -1, 0}}, true, {0, 1, 0}},
      {{{2, 3, 0}, Vec3{1, -1, 0}.Normalized()}, true, {4, 1, 0}},
      {{{0, -1, 0}, {0, 1, 0}}, true, {0, 1, 0}},  // from below
      {{{0, 5, 0}, {0, 1, 0}}, false, {}},         // behind
      {{{0, 5, 0}, {1, 0, 0}}, false, {}},         // parallel
  };
  for (const Case& c : cases) {
    float enter = -1;
    EXPECT_EQ(c.ray.Intersect(ground, enter), c.hits) << Str(c.ray.origin);
    if (c.hits) {
      EXPECT_TRUE(Near(c.ray.GetPoint(enter), c.point, 1e-5f)) << Str(c.ray.origin);
    }
  }
}

TEST(Bounds, EncapsulateCoversBothAndNothingMore) {
  struct Case {
    Bounds a, b;
    Vec3 min, max;
  };
  const Case cases[] = {
      // Overlapping, disjoint, one inside the other, a point (no extent).
      {{{0, 0, 0}, {1, 1, 1}}, {{1, 0.5f, 0}, {1, 1, 2}}, {-1, -1, -2}, {2, 1.5f, 2}},
      {{{-5, 0, 0}, {1, 2, 3}}, {{5, 1, -1}, {0.5f, 0.5f, 0.5f}}, {-6, -2, -3}, {5.5f, 2, 3}},
      {{{0, 0, 0}, {4, 4, 4}}, {{1, -1, 2}, {1, 1, 1}}, {-4, -4, -4}, {4, 4, 4}},
      {{{1, 1, 1}, {1, 1, 1}}, {{-3, 1, 5}, {0, 0, 0}}, {-3, 0, 0}, {2, 2, 5}},
  };
  for (const Case& c : cases) {
    for (bool swap : {false, true}) {
      Bounds e = swap ? c.b : c.a;
      e.Encapsulate(swap ? c.a : c.b);
      EXPECT_TRUE(Near(e.min(), c.min, 1e-6f)) << swap;
      EXPECT_TRUE(Near(e.max(), c.max, 1e-6f)) << swap;
      for (const Bounds& part : {c.a, c.b}) {
        EXPECT_TRUE(e.Contains(part.min())) << Str(part.center);
        EXPECT_TRUE(e.Contains(part.max())) << Str(part.center);
      }
      EXPECT_FALSE(e.Contains(c.max + Vec3{0.01f, 0, 0}));
      EXPECT_FALSE(e.Contains(c.min - Vec3{0, 0, 0.01f}));
    }
  }
  Bounds b = Bounds::FromMinMax({-1, 2, -3}, {4, 5, 6});
  EXPECT_TRUE(Near(b.center, {1.5f, 3.5f, 1.5f}, 1e-6f));
  EXPECT_TRUE(Near(b.size(), {5, 3, 9}, 1e-6f));
}

}  // namespace
}  // namespace engine
