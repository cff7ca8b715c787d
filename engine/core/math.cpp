/*
 * Provides rounding, vector helpers, quaternion construction and interpolation, and number
 * formatting. Angles go in and out in degrees and are halved and turned into radians for the
 * quaternions. Most of the care goes into degenerate input: zero lengths, parallel or opposite
 * vectors and rounding past 1 are caught before a division or acos could yield NaN. euler and
 * eulerAngles share one rotation order and have to change together.
 */
#include "engine/core/math.hpp"

#include <charconv>
#include <climits>

namespace eng {

double roundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    double fl = std::floor(v);
    double diff = v - fl;
    if (diff > 0.5) return fl + 1.0;
    if (diff < 0.5) return fl;
    // Only an exact half gets here, and the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and
    // -2.5 has floor -3 and gives -2.
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

int roundToInt(double v) {
    double r = roundHalfEven(v);
    if (std::isnan(r)) return 0;
    // The limits are tested before the cast, because converting a double outside the range of int
    // is undefined. Infinities pass through roundHalfEven and end at these limits too.
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

Vec3 moveTowards(const Vec3& cur, const Vec3& target, float maxDelta) {
    Vec3 d = target - cur;
    float len = d.length();
    // Returning target itself avoids overshoot and lets callers compare for arrival. The second
    // test prevents a division by zero when maxDelta is negative.
    if (len <= maxDelta || len < 1e-9f) return target;
    return cur + d / len * maxDelta;
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& normal) {
    float n2 = normal.sqrLength();
    if (n2 < 1e-12f) return v;
    // Dividing by the squared length means normal need not be a unit vector: v (3,4,0) with normal
    // (0,2,0) gives 8 / 4 = 2, and the result is (3,0,0).
    return v - normal * (dot(v, normal) / n2);
}

float angleBetween(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(a.sqrLength() * b.sqrLength());
    if (denom < 1e-12f) return 0.0f;
    // Rounding can push the quotient slightly past 1, where acos returns NaN.
    return std::acos(clamp(dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    float ang = angleBetween(a, b);
    // The sign tells on which side of axis the cross product lies: from (1,0,0) to (0,0,1) about
    // (0,1,0) gives -90. A cross product perpendicular to axis counts as positive.
    return dot(axis, cross(a, b)) < 0.0f ? -ang : ang;
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    float hx = xDeg * kDeg2Rad * 0.5f, hy = yDeg * kDeg2Rad * 0.5f, hz = zDeg * kDeg2Rad * 0.5f;
    Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
    Quat qy{0, std::sin(hy), 0, std::cos(hy)};
    Quat qz{0, 0, std::sin(hz), std::cos(hz)};
    // The product turns a vector about z first, then x, then y; eulerAngles takes apart this same
    // order.
    return (qy * qx * qz).normalized();
}

Quat Quat::angleAxis(float deg, const Vec3& axis) {
    Vec3 n = axis.normalized();
    if (n.sqrLength() < 1e-12f) return identity();
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

static Quat fromBasis(const Vec3& r, const Vec3& u, const Vec3& f) {
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch makes s four times the component it solves first, chosen so that s stays well
    // away from zero. A half turn about x has the diagonal 1, -1, -1: the trace is -1, s is 4, x
    // is 1 and w is 0.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m21 - m12) / s;
        q.y = (m02 - m20) / s;
        q.z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q.w = (m21 - m12) / s;
        q.x = 0.25f * s;
        q.y = (m01 + m10) / s;
        q.z = (m02 + m20) / s;
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q.w = (m02 - m20) / s;
        q.x = (m01 + m10) / s;
        q.y = 0.25f * s;
        q.z = (m12 + m21) / s;
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q.w = (m10 - m01) / s;
        q.x = (m02 + m20) / s;
        q.y = (m12 + m21) / s;
        q.z = 0.25f * s;
    }
    return q.normalized();
}

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-12f) return identity();
    Vec3 r = cross(up, f).normalized();
    if (r.sqrLength() < 1e-12f) {
        // forward parallel to up: pick any perpendicular right vector
        r = cross(std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::forward(), f).normalized();
        if (r.sqrLength() < 1e-12f) r = Vec3::right();
    }
    // Recomputed from f and r, so the basis is orthogonal even if the given up was tilted. forward
    // is kept exactly, up only as nearly as possible.
    Vec3 u = cross(f, r);
    return fromBasis(r, u, f);
}

Quat Quat::fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity();
    // For opposite vectors the cross product vanishes and gives no axis, so any perpendicular one
    // serves for the half turn. The second choice is for a lying along the x axis.
    if (d <= -1.0f + 1e-6f) {
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.sqrLength() < 1e-6f) axis = cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = cross(a, b);
    // The cross product has length sin(angle) and w is 1 + cos(angle); their ratio is the tangent
    // of half the angle, so normalizing gives the rotation without trigonometry.
    Quat q{c.x, c.y, c.z, 1.0f + d};
    return q.normalized();
}

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360.
    if (r >= 360.0f) r -= 360.0f;
    // Remove tiny negative zero / float noise just below 360.
    if (r > 359.9999f) r = 0.0f;
    return r;
}

Vec3 Quat::eulerAngles() const {
    Quat q = normalized();
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    float ex, ey, ez;
    if (std::fabs(m12) < 0.99999f) {
        ex = std::asin(-m12);
        float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // With x at 90 degrees up or down, y and z turn about the same axis and cannot be told
        // apart. z is set to 0 and y takes both: euler(90, 30, 10) comes back as about (90, 20,
        // 0).
        ex = m12 < 0 ? kPi * 0.5f : -kPi * 0.5f;
        float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        ey = std::atan2(-m20, m00);
        ez = 0.0f;
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Quat Quat::normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
}

float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(dot(a.normalized(), b.normalized()));
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat slerp(const Quat& a, const Quat& bIn, float t) {
    t = clamp01(t);
    Quat b = bIn;
    float d = dot(a, b);
    // Negating one end keeps the rotation but makes the blend take the shorter way round.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) is close to zero and the division below loses
    // precision, so a straight blend is used.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDeg) {
    float ang = angleBetween(from, to);
    if (ang < 1e-6f) return to;
    // With 90 degrees between them and maxDeg 30, t is 1/3. The cap at 1 stops at to instead of
    // going past it.
    return slerp(from, to, std::min(1.0f, maxDeg / ang));
}

Color lerp(const Color& a, const Color& b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::string formatFloat(float v) {
    char buf[64];
    // Without a precision to_chars writes the shortest text that reads back as the same float,
    // whatever the locale: 0.1f gives "0.1". It adds no terminator, hence the end pointer.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string formatDouble(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string toString(const Vec3& v) {
    return formatFloat(v.x) + "," + formatFloat(v.y) + "," + formatFloat(v.z);
}

}  // namespace eng
