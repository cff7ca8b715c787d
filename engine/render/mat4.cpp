/*
 * Builds the transform, projection and camera matrices, with the product, inverse and normal
 * matrix that go with them. Each builder starts from a default Mat4, the identity, and writes only
 * the cells that differ, so the rest keep their 0 or 1. Vectors are columns, so in a product the
 * right-hand matrix acts first: projection * view * model takes a mesh point to clip space.
 */
#include "engine/render/mat4.hpp"

#include <cmath>

namespace eng {

Mat4 Mat4::translation(const Vec3& t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::rotation(const Quat& q) {
    // Columns are the images of the unit axes, so this agrees with Quat * Vec3 exactly.
    Mat4 r;
    Vec3 ax[3] = {q * Vec3::right(), q * Vec3::up(), q * Vec3::forward()};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) r.at(row, c) = ax[c][row];
    return r;
}

Mat4 Mat4::scaling(const Vec3& s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Mat4 Mat4::trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 r = rotation(q);
    // Scaling column c by s[c] equals rotation * scaling, so the stretch follows the object's own
    // axes; scaling rows would stretch along the parent's axes.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) r.at(row, c) *= s[c];
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
    Mat4 r;
    float t = std::tan(fovYDeg * kDeg2Rad * 0.5f);
    // A field of view of 0 would divide by zero below; the tiny tangent keeps the matrix finite.
    if (t <= 0) t = 1e-4f;
    if (aspect <= 0) aspect = 1;
    r.at(0, 0) = 1.0f / (aspect * t);
    r.at(1, 1) = 1.0f / t;
    // After the divide by w, depth is (A * z + B) / z. With n = 1 and f = 3, A is 2 and B is -3,
    // so z = 1 gives -1 and z = 3 gives 1. n and f must differ.
    r.at(2, 2) = (f + n) / (f - n);
    r.at(2, 3) = -2.0f * f * n / (f - n);
    // Puts view z into w for the later divide. The identity's 1 at (3, 3) has to be cleared, or it
    // would be added to w.
    r.at(3, 2) = 1.0f;
    r.at(3, 3) = 0.0f;
    return r;
}

Mat4 Mat4::ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    // Each range maps linearly to -1..1: l = 0 and r = 10 give scale 0.2 and offset -1, so x = 10
    // lands on 1. An empty range divides by zero.
    o.at(0, 0) = 2.0f / (r - l);
    o.at(1, 1) = 2.0f / (t - b);
    o.at(2, 2) = 2.0f / (f - n);
    o.at(0, 3) = -(r + l) / (r - l);
    o.at(1, 3) = -(t + b) / (t - b);
    o.at(2, 3) = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::inverse() const {
    // Cofactor expansion (column-major, as the GLU reference does it).
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // The limit is absolute, so a uniform scale of 1e-11, whose determinant is near 1e-33, counts
    // as singular too.
    if (std::fabs(det) < 1e-30f) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

Mat4 Mat4::view(const Vec3& position, const Quat& rotation) {
    Quat inv = rotation.normalized().inverse();
    Mat4 r = Mat4::rotation(inv);
    // The inverse undoes the move before the turn, so the negated position is rotated as well. An
    // unrotated camera at z = -10 gets t.z = 10: the world origin lies 10 ahead.
    Vec3 t = inv * (-position);
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    Vec4 v = transform({p.x, p.y, p.z, 1});
    return {v.x, v.y, v.z};
}

Vec4 Mat4::transform(const Vec4& v) const {
    float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = at(row, 0) * in[0] + at(row, 1) * in[1] + at(row, 2) * in[2] + at(row, 3) * in[3];
    return {out[0], out[1], out[2], out[3]};
}

void normalMatrix(const Quat& q, const Vec3& s, float out[9]) {
    Vec3 ax[3] = {q * Vec3::right(), q * Vec3::up(), q * Vec3::forward()};
    for (int c = 0; c < 3; ++c) {
        // Dividing by the scale keeps normals perpendicular to stretched surfaces: an x scale of 2
        // halves the x column. Transformed normals therefore need normalizing again.
        float inv = s[c] == 0.0f ? 0.0f : 1.0f / s[c];
        for (int row = 0; row < 3; ++row) out[c * 3 + row] = ax[c][row] * inv;
    }
}

}  // namespace eng
