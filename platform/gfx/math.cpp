// Vector, matrix and quaternion operations with row vectors in a left-handed space.
#include "platform/gfx/math.h"

#include <cmath>
#include <cstring>

namespace platform::gfx {

// Does the arithmetic that places, turns and projects geometry, and finds bounds over raw vertex
// memory. Matrix builders start from a default Matrix, which serves as the identity, and overwrite
// just the cells they need; MatrixMultiply then chains the results with the left operand applied
// first. An axis and angle become a quaternion before they become a matrix, so the signs in the
// quaternion and matrix code must stay in step. Projection and unprojection build the same world,
// view, projection product, and inverse and determinant both rest on one cofactor routine.
float Vec3Dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
  // Each component combines the other two axes in cyclic order, so swapping the operands flips the
  // sign: (1,0,0) with (0,1,0) gives (0,0,1), the reverse gives (0,0,-1).
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3LengthSq(const Vec3& v) {
  // Skips the square root, which is enough for comparing distances, as ComputeBoundingSphere does.
  return Vec3Dot(v, v);
}
float Vec3Length(const Vec3& v) {
  return std::sqrt(Vec3Dot(v, v));
}

Vec3 Vec3Normalize(const Vec3& v) {
  const float length = Vec3Length(v);
  // The test is on the computed length, so components tiny enough for their squares to underflow
  // to zero also give the zero vector.
  if (length == 0.0f) return {0, 0, 0};
  return {v.x / length, v.y / length, v.z / length};
}

Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t) {
  // t is not clamped: from 0 to 10, t = 0.5 gives 5 and t = 2 extrapolates to 20.
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

Vec4 Vec3Transform(const Vec3& v, const Matrix& m) {
  Vec4 r;
  // Row 3 is added unscaled because v carries an implicit w of 1; that is what makes translations
  // take effect.
  r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
  r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
  r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
  r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
  return r;
}

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
  const Vec4 r = Vec3Transform(v, m);
  // A point with w = 0 lies at infinity, so the divide is skipped to keep infinities and NaNs out
  // of the result.
  if (r.w == 0.0f) return {r.x, r.y, r.z};
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
  // Row 3 is left out, so translation has no effect. The result is not renormalized: a matrix that
  // scales by 2 doubles the length.
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

Vec3 Vec3Project(const Vec3& v, const ViewportRect& viewport, const Matrix& projection, const Matrix& view,
                 const Matrix& world) {
  const Matrix all = MatrixMultiply(MatrixMultiply(world, view), projection);
  const Vec3 ndc = Vec3TransformCoord(v, all);
  // Maps x and y from -1..1 to pixels, flipping y because it points up before the mapping and down
  // after it. With x = 0 and width = 800, ndc.x = 0.5 lands on 1.5 * 800 * 0.5 = 600.
  return {viewport.x + (1.0f + ndc.x) * viewport.width * 0.5f,
          viewport.y + (1.0f - ndc.y) * viewport.height * 0.5f,
          viewport.minZ + ndc.z * (viewport.maxZ - viewport.minZ)};
}

Vec3 Vec3Unproject(const Vec3& v, const ViewportRect& viewport, const Matrix& projection, const Matrix& view,
                   const Matrix& world) {
  const Matrix all = MatrixMultiply(MatrixMultiply(world, view), projection);
  Matrix inverse;
  // A singular product cannot be undone, so the caller gets the origin, which cannot be told apart
  // from a real result of (0,0,0).
  if (!MatrixInverse(all, inverse)) return {0, 0, 0};
  const float depthRange = viewport.maxZ - viewport.minZ;
  // Undoes the viewport mapping of Vec3Project: pixel 600 in a viewport 800 wide starting at 0
  // gives 600 * 2 / 800 - 1 = 0.5. An axis without extent falls back to 0 instead of dividing by
  // zero.
  const Vec3 ndc{viewport.width != 0 ? (v.x - viewport.x) * 2.0f / viewport.width - 1.0f : 0.0f,
                 viewport.height != 0 ? 1.0f - (v.y - viewport.y) * 2.0f / viewport.height : 0.0f,
                 depthRange != 0 ? (v.z - viewport.minZ) / depthRange : 0.0f};
  // The divide by w in here is essential, since the inverse of a perspective product generally
  // yields a w other than 1.
  return Vec3TransformCoord(ndc, inverse);
}

Matrix MatrixIdentity() {
  return Matrix{};
}

bool MatrixIsIdentity(const Matrix& m) {
  const Matrix identity;
  // Compares bytes, without tolerance: a matrix that is off by rounding, or holds -0.0 where the
  // identity has 0.0, does not count as identity.
  return std::memcmp(&m, &identity, sizeof(Matrix)) == 0;
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Row i of the result is row i of a carried through b, which is why a vector multiplied from
      // the left meets a first.
      r.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    }
  }
  return r;
}

Matrix MatrixTranspose(const Matrix& m) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
  return r;
}

namespace {

// Cofactor expansion of the whole matrix; `inverse` receives the adjugate.
float Adjugate(const Matrix& mat, float inv[16]) {
  float m[16];
  // Flattens the rows one after another, so m[4 * row + column] below is the cell at that row and
  // column.
  std::memcpy(m, mat.m, sizeof(m));
  // Each entry is a signed 3x3 cofactor stored at its transposed place: inv[4] (row 1, column 0)
  // belongs to m[1] (row 0, column 1). Without that transposition the scaled result would be the
  // transpose of the inverse.
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expands the determinant along row 0, whose cofactors sit in column 0 of the adjugate: entries
  // 0, 4, 8 and 12.
  return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

}  // namespace

float MatrixDeterminant(const Matrix& m) {
  float adj[16];
  return Adjugate(m, adj);
}

bool MatrixInverse(const Matrix& m, Matrix& out, float* determinant) {
  float adj[16];
  const float det = Adjugate(m, adj);
  // Reported before the singularity test, so the caller receives the determinant even when the
  // inversion fails.
  if (determinant) *determinant = det;
  // Only an exact zero or a non-finite determinant is refused; a nearly singular matrix still
  // passes and can give very large entries.
  if (det == 0.0f || !std::isfinite(det)) return false;
  const float scale = 1.0f / det;
  // The adjugate is complete before the first write, so out may be the same matrix as m.
  for (int i = 0; i < 16; ++i) out.m[i / 4][i % 4] = adj[i] * scale;
  return true;
}

Matrix MatrixTranslation(float x, float y, float z) {
  Matrix r;
  // With row vectors the offset lives in the last row, where Vec3Transform adds it.
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

Matrix MatrixScaling(float x, float y, float z) {
  Matrix r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

Matrix MatrixRotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix r;
  // Row 1 is where the y axis goes: at 90 degrees (0,1,0) becomes (0,0,1).
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

Matrix MatrixRotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix r;
  // The signs are mirrored against the X and Z rotations to keep the same turning sense: at 90
  // degrees z goes to (1,0,0) and x to (0,0,-1).
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

Matrix MatrixRotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix r;
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

Matrix MatrixRotationQuaternion(const Quaternion& q) {
  // Expects a unit quaternion; any other length brings in scaling or shear, since nothing is
  // normalized here. For (0, 0, 0.707, 0.707), zz and wz are 0.5, so row 0 becomes (0, 1, 0),
  // matching MatrixRotationZ at 90 degrees.
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix r;
  r.m[0][0] = 1 - 2 * (yy + zz);
  r.m[0][1] = 2 * (xy + wz);
  r.m[0][2] = 2 * (xz - wy);
  r.m[1][0] = 2 * (xy - wz);
  r.m[1][1] = 1 - 2 * (xx + zz);
  r.m[1][2] = 2 * (yz + wx);
  r.m[2][0] = 2 * (xz + wy);
  r.m[2][1] = 2 * (yz - wx);
  r.m[2][2] = 1 - 2 * (xx + yy);
  return r;
}

Matrix MatrixRotationAxis(const Vec3& axis, float angle) {
  // A zero axis leaves x, y and z of the quaternion at 0, which turns into the identity matrix
  // whatever the angle.
  return MatrixRotationQuaternion(QuaternionRotationAxis(axis, angle));
}

Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
  // Roll about z applies first, then pitch about x, then yaw about y. Rotations do not commute, so
  // the order is part of the contract.
  return MatrixMultiply(MatrixMultiply(MatrixRotationZ(roll), MatrixRotationX(pitch)), MatrixRotationY(yaw));
}

Matrix MatrixAffineTransformation(float scaling, const Vec3* rotationCenter, const Quaternion* rotation,
                                  const Vec3* translation) {
  Matrix r = MatrixScaling(scaling, scaling, scaling);
  if (rotation) {
    const Vec3 c = rotationCenter ? *rotationCenter : Vec3{};
    // Moves the centre to the origin, rotates, and moves it back, so the centre stays fixed under
    // the rotation. The scaling came earlier and is about the origin, not about this centre;
    // without a rotation the centre is not used.
    r = MatrixMultiply(r, MatrixTranslation(-c.x, -c.y, -c.z));
    r = MatrixMultiply(r, MatrixRotationQuaternion(*rotation));
    r = MatrixMultiply(r, MatrixTranslation(c.x, c.y, c.z));
  }
  if (translation) r = MatrixMultiply(r, MatrixTranslation(translation->x, translation->y, translation->z));
  return r;
}

Matrix MatrixTransformation(const Vec3& scaling, const Quaternion& rotation, const Vec3& translation) {
  Matrix r =
      MatrixMultiply(MatrixScaling(scaling.x, scaling.y, scaling.z), MatrixRotationQuaternion(rotation));
  // Writing row 3 directly equals multiplying by a translation on the right, because scaling times
  // rotation leaves row 3 at (0,0,0,1).
  r.m[3][0] = translation.x;
  r.m[3][1] = translation.y;
  r.m[3][2] = translation.z;
  return r;
}

Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  const Vec3 zAxis = Vec3Normalize(at - eye);
  // Up need not be perpendicular to the view direction, but must not be parallel to it: the cross
  // product would be zero and the x and y axes would collapse. Looking along +z with up = +y gives
  // x = (1,0,0).
  const Vec3 xAxis = Vec3Normalize(Vec3Cross(up, zAxis));
  // Already of unit length, because zAxis and xAxis are perpendicular unit vectors.
  const Vec3 yAxis = Vec3Cross(zAxis, xAxis);
  Matrix r;
  // The axes go into columns, so multiplying a point yields its dot product with each axis. This
  // is the transpose, and so the inverse, of the camera's own rotation.
  r.m[0][0] = xAxis.x, r.m[0][1] = yAxis.x, r.m[0][2] = zAxis.x, r.m[0][3] = 0;
  r.m[1][0] = xAxis.y, r.m[1][1] = yAxis.y, r.m[1][2] = zAxis.y, r.m[1][3] = 0;
  r.m[2][0] = xAxis.z, r.m[2][1] = yAxis.z, r.m[2][2] = zAxis.z, r.m[2][3] = 0;
  // Offsets by the eye position measured along the camera axes, which takes the eye itself to the
  // origin.
  r.m[3][0] = -Vec3Dot(xAxis, eye), r.m[3][1] = -Vec3Dot(yAxis, eye), r.m[3][2] = -Vec3Dot(zAxis, eye);
  r.m[3][3] = 1;
  return r;
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
  // The cotangent of half the vertical angle: 90 degrees gives 1, and a narrower angle gives a
  // larger scale. Aspect is width over height and affects x alone.
  const float yScale = std::cos(fovY * 0.5f) / std::sin(fovY * 0.5f);
  Matrix r;
  r.m[0][0] = yScale / aspect;
  r.m[1][1] = yScale;
  r.m[2][2] = zFar / (zFar - zNear);
  // Copies view-space z into w, so the later divide shrinks distant points. Depth then runs from 0
  // to 1: with near 1 and far 101, z = 1 gives (1.01 - 1.01) / 1 = 0 and z = 101 gives (102.01 -
  // 1.01) / 101 = 1.
  r.m[2][3] = 1;
  r.m[3][2] = -zNear * zFar / (zFar - zNear);
  // Clears the 1 of the default matrix, which would otherwise be added to w.
  r.m[3][3] = 0;
  return r;
}

Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix r;
  // Opposite edges must differ, as must the two depths, because their differences are divisors.
  // Passing bottom greater than top is valid and flips y, which suits pixel coordinates.
  r.m[0][0] = 2 / (right - left);
  r.m[1][1] = 2 / (top - bottom);
  r.m[2][2] = 1 / (zFar - zNear);
  // Shifts the middle of the range to 0: left 0 and right 800 give a scale of 0.0025 and an offset
  // of -1, so x = 0 maps to -1 and x = 800 to 1.
  r.m[3][0] = (left + right) / (left - right);
  r.m[3][1] = (top + bottom) / (bottom - top);
  r.m[3][2] = zNear / (zNear - zFar);
  return r;
}

Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar) {
  return MatrixOrthoOffCenterLH(-width / 2, width / 2, -height / 2, height / 2, zNear, zFar);
}

Quaternion QuaternionIdentity() {
  return Quaternion{};
}

Quaternion QuaternionRotationAxis(const Vec3& axis, float angle) {
  const Vec3 n = Vec3Normalize(axis);
  // Half the angle is used because a quaternion acts twice on the vector it rotates.
  const float s = std::sin(angle * 0.5f);
  return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

Quaternion QuaternionRotationMatrix(const Matrix& m) {
  Quaternion q;
  const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  if (trace > 0) {
    // For a unit quaternion trace + 1 is 4w², so s is 4w, and each difference of mirrored cells is
    // 4w times one component. A 90 degree turn about z has trace 1, s = 2.83, and w = z = 0.707.
    const float s = std::sqrt(trace + 1.0f) * 2;
    q.w = 0.25f * s;
    q.x = (m.m[1][2] - m.m[2][1]) / s;
    q.y = (m.m[2][0] - m.m[0][2]) / s;
    q.z = (m.m[0][1] - m.m[1][0]) / s;
  } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
    // With w near zero the division above would be unstable, so the largest diagonal cell picks
    // the component to solve for first; here s is 4x. A half turn about x has the diagonal
    // (1,-1,-1), giving s = 4, x = 1 and w = 0.
    const float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2;
    q.w = (m.m[1][2] - m.m[2][1]) / s;
    q.x = 0.25f * s;
    q.y = (m.m[1][0] + m.m[0][1]) / s;
    q.z = (m.m[2][0] + m.m[0][2]) / s;
  } else if (m.m[1][1] > m.m[2][2]) {
    const float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2;
    q.w = (m.m[2][0] - m.m[0][2]) / s;
    q.x = (m.m[1][0] + m.m[0][1]) / s;
    q.y = 0.25f * s;
    q.z = (m.m[2][1] + m.m[1][2]) / s;
  } else {
    const float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2;
    q.w = (m.m[0][1] - m.m[1][0]) / s;
    q.x = (m.m[2][0] + m.m[0][2]) / s;
    q.y = (m.m[2][1] + m.m[1][2]) / s;
    q.z = 0.25f * s;
  }
  return q;
}

// The product is not renormalized, so long chains drift from unit length and need
// QuaternionNormalize before they become a matrix.
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
  // Hamilton product b * a, so that the rotation a happens first.
  return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
          b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

float QuaternionDot(const Quaternion& a, const Quaternion& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quaternion QuaternionNormalize(const Quaternion& q) {
  const float length = std::sqrt(QuaternionDot(q, q));
  // A zero quaternion stays zero and is not replaced by the identity.
  if (length == 0.0f) return {0, 0, 0, 0};
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
  float cosTheta = QuaternionDot(a, b);
  float sign = 1.0f;
  // q and -q are the same rotation, so a negative dot product means the other sign of b is nearer.
  // Flipping its weight takes the shorter arc; t = 1 then returns -b, which still rotates like b.
  if (cosTheta < 0) {
    cosTheta = -cosTheta;
    sign = -1.0f;
  }
  float wa = 1.0f - t, wb = t;
  // Nearly parallel: interpolate linearly, the sine would lose all precision.
  if (cosTheta < 0.9999f) {
    // Inputs are expected to have unit length. Rounding can push their dot product slightly above
    // 1, but such values take the linear weights, so acos stays in its domain. At 60 degrees and t
    // = 0.5 both weights are 0.5 / 0.866 = 0.577.
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  wb *= sign;
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

namespace {

Vec3 PositionAt(const void* positions, std::size_t index, std::size_t stride) {
  Vec3 p;
  // Copying bytes avoids any alignment demand on the vertex memory, whose stride may be any number
  // of bytes.
  std::memcpy(&p, static_cast<const unsigned char*>(positions) + index * stride, sizeof(Vec3));
  return p;
}

}  // namespace

bool ComputeBoundingBox(const void* positions, std::size_t count, std::size_t stride, Vec3& min, Vec3& max) {
  if (!positions || count == 0) return false;
  // Stride 0 means tightly packed positions.
  if (stride == 0) stride = sizeof(Vec3);
  // Seeding with the first vertex, not with zero, keeps the origin out of the box when no vertex
  // lies there.
  Vec3 lo = PositionAt(positions, 0, stride), hi = lo;
  for (std::size_t i = 1; i < count; ++i) {
    const Vec3 p = PositionAt(positions, i, stride);
    // fmin and fmax return the other operand when one is NaN, so a NaN coordinate does not
    // displace a valid bound.
    lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
    hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
  }
  min = lo;
  max = hi;
  return true;
}

bool ComputeBoundingSphere(const void* positions, std::size_t count, std::size_t stride, Vec3& center,
                           float& radius) {
  if (!positions || count == 0) return false;
  if (stride == 0) stride = sizeof(Vec3);
  // Sums in double so that large vertex counts do not lose small contributions.
  double sx = 0, sy = 0, sz = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Vec3 p = PositionAt(positions, i, stride);
    sx += p.x, sy += p.y, sz += p.z;
  }
  const Vec3 c{float(sx / double(count)), float(sy / double(count)), float(sz / double(count))};
  float farthest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // A second pass is needed because the centre must be known first. It is the average, not the
    // middle of the smallest sphere: x = 0, 0, 3 gives centre 1 and radius 2, where 1.5 would do.
    farthest = std::fmax(farthest, Vec3LengthSq(PositionAt(positions, i, stride) - c));
  }
  center = c;
  radius = std::sqrt(farthest);
  return true;
}

}  // namespace platform::gfx
