// SPDX-License-Identifier: MIT
#include "engine/core/Math.h"

namespace eng {

namespace {

// Normalises an angle to [0, 360); tiny negatives that round to 360 become 0.
float wrapDegrees(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r = 0;
    return r;
}

Quat axisAngle(float ax, float ay, float az, float degrees) {
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {ax * s, ay * s, az * s, std::cos(half)};
}

} // namespace

Quat Quat::fromEuler(Vec3 d) {
    // Rotation order: z first, then x, then y (q = qy * qx * qz).
    return axisAngle(0, 1, 0, d.y) * axisAngle(1, 0, 0, d.x) * axisAngle(0, 0, 1, d.z);
}

Quat Quat::aroundZ(float degrees) {
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    // Not a number or infinite: every part is not a number, as the products make it.
    if (std::isnan(s)) return fromEuler(0, 0, degrees);
    // What fromEuler's products with the identity turns leave: x and y are +0 whatever the signs
    // of the sine and cosine, z is the sine with a -0 made +0, w the cosine.
    return {0.0f, 0.0f, s + 0.0f, std::cos(half)};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::rotate(Vec3 v) const {
    // v' = q v q^-1, expanded.
    Vec3 u{x, y, z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n <= 0) return identity();
    return {x / n, y / n, z / n, w / n};
}

Vec3 Quat::euler() const {
    // Inverse of q = qy * qx * qz.
    float sinX = 2.0f * (w * x - y * z);
    sinX = clampf(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinX) > 0.999999f) {
        // Locked straight up or down (within about 0.08 degrees): asin is too coarse this close to 1,
        // and the y below holds only for exactly +-90, so x is taken as exactly +-90.
        ex = std::copysign(90.0f, sinX) * kDegToRad;
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    } else if (x == 0 && y == 0) {
        // A turn about z alone (x and y +-0): asin of the zero sinX and atan2 of a zero over 1
        // give back that zero, sign and all.
        ex = sinX;
        ey = 2.0f * (x * z + w * y);
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    }
    return {wrapDegrees(ex * kRadToDeg), wrapDegrees(ey * kRadToDeg), wrapDegrees(ez * kRadToDeg)};
}

} // namespace eng
