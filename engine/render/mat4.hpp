#pragma once
// A 4x4 float matrix, column-major (m[col * 4 + row]) as OpenGL takes it. Our frame is
// left-handed (x right, y up, z forward), and so is view space: the camera looks along +z.
#include "engine/core/math.hpp"

namespace eng {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 translation(const Vec3& t);
    static Mat4 rotation(const Quat& q);
    static Mat4 scaling(const Vec3& s);
    // Translation * rotation * scale: the world matrix of a transform.
    static Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s);
    // Left-handed perspective into OpenGL clip space (depth -1 at `nearZ`, +1 at `farZ`).
    static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    // Left-handed orthographic box (view space x, y, z ranges) into OpenGL clip space.
    static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    // World to view for a camera at `position` with `rotation` (inverse of a rigid transform).
    static Mat4 view(const Vec3& position, const Quat& rotation);

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(const Vec3& p) const;  // w = 1, no divide
    Vec4 transform(const Vec4& v) const;
    // The inverse; identity when the matrix is singular.
    Mat4 inverse() const;
};

// The 3x3 matrix that carries normals under rotation * scale: rotation * scale^-1, column-major.
// A zero scale axis gives a zero column there (such a mesh is flat and its normals moot).
void normalMatrix(const Quat& r, const Vec3& s, float out[9]);

}  // namespace eng
