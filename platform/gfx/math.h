// Vector, matrix and quaternion operations on the records of platform/system/math_types.h.
// Stands in for the Direct3D utility maths: row vectors (p' = p * M), left-handed space, depth 0..1,
// transforms combined left to right in the order they apply. No SIMD and no hidden state.
#pragma once

#include <cstddef>

#include "platform/system/math_types.h"

namespace platform::gfx {

inline constexpr float Pi = 3.14159265358979f;

// ---- vectors ----
float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
float Vec3Length(const Vec3& v);
float Vec3LengthSq(const Vec3& v);
// The zero vector stays zero rather than turning into NaNs.
Vec3 Vec3Normalize(const Vec3& v);
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t);
// (v, 1) * m, divided by the resulting w (w = 0 leaves the undivided result).
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// (v, 0) * m: directions and normals (normals need the inverse transpose for non-uniform scales).
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);
// (v, 1) * m without the divide.
Vec4 Vec3Transform(const Vec3& v, const Matrix& m);

// The rectangle and depth range a projected point is mapped into.
struct ViewportRect {
  float x = 0, y = 0, width = 0, height = 0, minZ = 0, maxZ = 1;
};

// Object space to viewport pixels: through world, view and projection, then x to the right and y
// downward from the viewport's top-left corner, z scaled into minZ..maxZ.
Vec3 Vec3Project(const Vec3& v, const ViewportRect& viewport, const Matrix& projection, const Matrix& view,
                 const Matrix& world);
// The inverse of Vec3Project: viewport pixels and depth back to object space.
Vec3 Vec3Unproject(const Vec3& v, const ViewportRect& viewport, const Matrix& projection, const Matrix& view,
                   const Matrix& world);

// ---- matrices ----
Matrix MatrixIdentity();
bool MatrixIsIdentity(const Matrix& m);
// a * b: first a, then b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
Matrix MatrixTranspose(const Matrix& m);
float MatrixDeterminant(const Matrix& m);
// Returns false and leaves `out` untouched when m is singular.
bool MatrixInverse(const Matrix& m, Matrix& out, float* determinant = nullptr);
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
// Rotations by `angle` radians; looking from the positive end of the axis toward the origin,
// a positive angle turns clockwise (left-handed).
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
Matrix MatrixRotationAxis(const Vec3& axis, float angle);
Matrix MatrixRotationQuaternion(const Quaternion& q);
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
// Scale, then rotate about `center`, then translate. Null pointers mean "none"; scaling 1 is none.
Matrix MatrixAffineTransformation(float scaling, const Vec3* rotationCenter, const Quaternion* rotation,
                                  const Vec3* translation);
// Full scale/rotate/translate with a scaling vector (used by animation keys).
Matrix MatrixTransformation(const Vec3& scaling, const Quaternion& rotation, const Vec3& translation);
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar);

// ---- quaternions ----
Quaternion QuaternionIdentity();
Quaternion QuaternionRotationAxis(const Vec3& axis, float angle);
// The rotation part of m (which must be a pure rotation, possibly with translation).
Quaternion QuaternionRotationMatrix(const Matrix& m);
// a * b applies a first, then b, like the matrices.
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b);
Quaternion QuaternionNormalize(const Quaternion& q);
float QuaternionDot(const Quaternion& a, const Quaternion& b);
// Spherical interpolation along the shorter arc; t = 0 gives a, t = 1 gives b.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

// ---- bounds over strided vertex positions (position = first three floats of each vertex) ----
// Both return false for a null pointer or zero count, leaving the outputs untouched.
bool ComputeBoundingBox(const void* positions, std::size_t count, std::size_t stride, Vec3& min, Vec3& max);
// The centre is the average of the positions; the radius reaches the farthest one.
bool ComputeBoundingSphere(const void* positions, std::size_t count, std::size_t stride, Vec3& center,
                           float& radius);

}  // namespace platform::gfx

// Operators for everyday arithmetic on the shared records.
inline Vec3 operator+(const Vec3& a, const Vec3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(const Vec3& a) {
  return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(const Vec3& a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator*(float s, const Vec3& a) {
  return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator/(const Vec3& a, float s) {
  return {a.x / s, a.y / s, a.z / s};
}
inline Vec3& operator+=(Vec3& a, const Vec3& b) {
  return a = a + b;
}
inline Vec3& operator-=(Vec3& a, const Vec3& b) {
  return a = a - b;
}
inline Vec3& operator*=(Vec3& a, float s) {
  return a = a * s;
}
inline bool operator==(const Vec3& a, const Vec3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline Matrix operator*(const Matrix& a, const Matrix& b) {
  return platform::gfx::MatrixMultiply(a, b);
}
