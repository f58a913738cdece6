/*
 * Builds rotations and 4x4 matrices and applies them to points and vectors. Matrices are stored
 * column by column, with the translation in m[12] to m[14], and multiply column vectors, so in a
 * product the right-hand matrix acts first. LookAt gives the view matrix and Perspective the
 * projection; TransformPoint does the divide by w that the projection calls for.
 */
#include "platform/core/math.h"

namespace engine {

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = forward.Normalized();
  // Without a direction there is nothing to look along, so the default Quat is returned. This test
  // and the one on r count on Normalized giving zero for a zero vector.
  if (f.SqrLength() == 0) return {};
  Vec3 r = Vec3::Cross(up, f).Normalized();
  // When up is parallel to f their cross product vanishes, so the forward axis stands in for up.
  if (r.SqrLength() == 0) r = Vec3::Cross(Vec3::Forward(), f).Normalized();
  Vec3 u = Vec3::Cross(f, r);
  // Rotation matrix with columns r, u, f to quaternion.
  float trace = r.x + u.y + f.z;
  Quat q;
  // Each branch divides by four times one quaternion component, so a large one is picked to keep s
  // away from zero. For a half turn about y, r.x and f.z are -1 and u.y is 1: the trace is -1, the
  // u.y branch gives s = 4, and y comes out as 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  } else if (r.x > u.y && r.x > f.z) {
    float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2;
    q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  } else if (u.y > f.z) {
    float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2;
    q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  } else {
    float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2;
    q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
  }
  return q.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negative are the same rotation; flipping b makes the blend take the
  // shorter way round.
  if (cosom < 0) {
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float s0 = 1 - t, s1 = t;
  // For nearly equal inputs sinom approaches zero and the division loses its meaning, so the
  // linear weights stay and the final Normalized corrects the length. At cosom = 0 and t = 0.5
  // both weights are about 0.707.
  if (cosom < 0.9995f) {
    float omega = std::acos(cosom);
    float sinom = std::sin(omega);
    s0 = std::sin((1 - t) * omega) / sinom;
    s1 = std::sin(t * omega) / sinom;
  }
  return Quat{a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1}
      .Normalized();
}

// Scales first, then rotates, then translates: each rotation column is multiplied by one scale
// factor. The formula holds only for a unit quaternion.
Mat4 Mat4::TRS(const Vec3& t, const Quat& q, const Vec3& s) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = (2 * (xy + wz)) * s.x;
  r.m[2] = (2 * (xz - wy)) * s.x;
  r.m[3] = 0;
  r.m[4] = (2 * (xy - wz)) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = (2 * (yz + wx)) * s.y;
  r.m[7] = 0;
  r.m[8] = (2 * (xz + wy)) * s.z;
  r.m[9] = (2 * (yz - wx)) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[11] = 0;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  r.m[15] = 1;
  return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  Mat4 r;
  // The cotangent of half the vertical angle: 90 degrees gives 1, and a narrower view gives a
  // larger factor.
  float f = 1.0f / std::tan(fovYDegrees * Quat::kDegToRad * 0.5f);
  for (float& v : r.m) v = 0;
  // Right-handed clip space looking down -z, as OpenGL expects; the view
  // matrix flips our +z-forward convention.
  r.m[0] = f / aspect;
  r.m[5] = f;
  // Together with m[14] this maps the near plane to -1 and the far plane to 1 after the divide by
  // w, which m[11] sets to -z. With near 1 and far 3 the entries are -2 and -3: z = -1 gives (2 -
  // 3) / 1 = -1, and z = -3 gives (6 - 3) / 3 = 1.
  r.m[10] = (farZ + nearZ) / (nearZ - farZ);
  r.m[11] = -1;
  r.m[14] = 2 * farZ * nearZ / (nearZ - farZ);
  return r;
}

Mat4 Mat4::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
  Vec3 f = (target - eye).Normalized();
  // The eye must differ from the target and up must not lie along the view, or there is no side
  // direction to normalise.
  Vec3 s = Vec3::Cross(f, up).Normalized();
  Vec3 u = Vec3::Cross(s, f);
  Mat4 r;
  r.m[0] = s.x;
  r.m[4] = s.y;
  r.m[8] = s.z;
  r.m[1] = u.x;
  r.m[5] = u.y;
  r.m[9] = u.z;
  // The third row is the negated view direction, so points ahead of the eye get a negative z, as
  // Perspective expects.
  r.m[2] = -f.x;
  r.m[6] = -f.y;
  r.m[10] = -f.z;
  // These three entries move the eye to the origin, measured along the rotated axes.
  r.m[12] = -Vec3::Dot(s, eye);
  r.m[13] = -Vec3::Dot(u, eye);
  r.m[14] = Vec3::Dot(f, eye);
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, c);
      r.at(row, c) = sum;
    }
  return r;
}

Vec3 Mat4::TransformPoint(const Vec3& p) const {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Affine matrices give w = 1 and skip the divide; at w = 0 the coordinates are returned
  // undivided.
  if (w != 0 && w != 1) return {x / w, y / w, z / w};
  return {x, y, z};
}

// Leaves out the translation and the divide, as suits directions and offsets.
Vec3 Mat4::TransformVector(const Vec3& v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 Mat4::Inverse() const {
  // Cofactor expansion; fine for the few inversions per frame the camera needs.
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses the cofactors already computed for the first four entries. A uniform scale by 2 gives
  // det = 8 and inv[0] = 4, hence 0.5 in the result.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // Only a determinant of exactly zero counts as singular; the caller then gets a default Mat4 and
  // no other sign of failure.
  if (det == 0) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

}  // namespace engine
