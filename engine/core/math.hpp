#pragma once
// Small value types for 3D maths. Angles in the public API are degrees unless a name says
// otherwise; rotations are unit quaternions; the frame is left-handed, y up, z forward.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

template <class T>
constexpr T clamp(T v, T lo, T hi) { return v < lo ? lo : (hi < v ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float moveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
// Banker's rounding: halves go to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double v);
int roundToInt(double v);  // round-half-to-even, saturated to the int range

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vec3&) const = default;
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const;
};
inline Vec3 operator*(float s, const Vec3& v) { return v * s; }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
Vec3 moveTowards(const Vec3& cur, const Vec3& target, float maxDelta);
Vec3 projectOnPlane(const Vec3& v, const Vec3& normal);
// Unsigned angle between two vectors in degrees, 0..180.
float angleBetween(const Vec3& a, const Vec3& b);
// Signed angle from a to b around axis, degrees -180..180.
float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vec4&) const = default;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // Rotation applied as z (roll), then x (pitch), then y (yaw), all in degrees.
    static Quat euler(float xDeg, float yDeg, float zDeg);
    static Quat euler(const Vec3& deg) { return euler(deg.x, deg.y, deg.z); }
    static Quat angleAxis(float deg, const Vec3& axis);
    // Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
    static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());
    static Quat fromToRotation(const Vec3& from, const Vec3& to);
    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    Quat operator*(const Quat& o) const;
    Vec3 operator*(const Vec3& v) const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    bool operator==(const Quat&) const = default;
};

// Hot in the physics step (wheels, tyres, traffic): inline.
inline Vec3 Vec3::normalized() const {
    float len = length();
    if (len < 1e-6f) return {0, 0, 0};
    return *this / len;
}
inline Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}
inline Vec3 Quat::operator*(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}
float dot(const Quat& a, const Quat& b);
float angleBetween(const Quat& a, const Quat& b);  // degrees
Quat slerp(const Quat& a, const Quat& b, float t);  // t clamped to 0..1
Quat rotateTowards(const Quat& from, const Quat& to, float maxDeg);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    bool operator==(const Color&) const = default;
};
Color lerp(const Color& a, const Color& b, float t);

// Shortest text that reads back to the same float ("0.1", "2", "1e+20").
std::string formatFloat(float v);
std::string formatDouble(double v);
std::string toString(const Vec3& v);

}  // namespace eng
