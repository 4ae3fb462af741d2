#include "engine/math/Quaternion.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/math/Mathf.h"

namespace engine {

namespace {

// glm's quaternions act on vectors by the same formula the engine uses, so the numbers agree;
// only the Euler order and the [0, 360) read-back are the engine's own and written here.
glm::quat G(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }
Quaternion Q(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 G(const Vector3& v) { return {v.x, v.y, v.z}; }

bool IsZero(const Quaternion& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0; }

float Positive(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    // Noise around a full turn reads as 0.
    if (360.0f - d < 1e-4f) d = 0.0f;
    return d;
}

}  // namespace

Quaternion Quaternion::operator*(const Quaternion& b) const {
    const Quaternion& a = *this;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 Quaternion::operator*(const Vector3& v) const {
    if (IsZero(*this)) return v;
    // v + 2w(u x v) + 2 u x (u x v), u the vector part.
    const Vector3 u{x, y, z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n = Dot(q, q);
    if (n <= 0.0f) return Identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::normalized() const {
    const float n = std::sqrt(Dot(*this, *this));
    if (n <= 1e-20f) return Identity();
    return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    const glm::quat qx = glm::angleAxis(ex * Mathf::Deg2Rad, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(ey * Mathf::Deg2Rad, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(ez * Mathf::Deg2Rad, glm::vec3(0, 0, 1));
    return Q(qy * qx * qz);
}

Vector3 Quaternion::eulerAngles() const {
    const glm::mat3 m = glm::mat3_cast(G(normalized()));
    // glm is column-major: m[c][r]. For R = Ry Rx Rz, R(1,2) = -sin x.
    auto at = [&](int r, int c) { return m[c][r]; };
    const float sx = Mathf::Clamp(-at(1, 2), -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) > 0.99999f) {
        // Looking straight up or down: roll folds into yaw.
        ex = std::asin(sx);
        ey = std::atan2(-at(2, 0), at(0, 0));
        ez = 0.0f;
    } else {
        ex = std::asin(sx);
        ey = std::atan2(at(0, 2), at(2, 2));
        ez = std::atan2(at(1, 0), at(1, 1));
    }
    return {Positive(ex * Mathf::Rad2Deg), Positive(ey * Mathf::Rad2Deg), Positive(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 n = axis.normalized();
    if (n == Vector3{}) return Identity();
    return Q(glm::angleAxis(degrees * Mathf::Deg2Rad, G(n)));
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.normalized(), b = to.normalized();
    if (a == Vector3{} || b == Vector3{}) return Identity();
    const float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return Identity();
    if (d <= -1.0f + 1e-6f) {
        // Half a turn about an axis across from: up made perpendicular, else right.
        Vector3 axis = Vector3::up() - a * Vector3::Dot(a, Vector3::up());
        if (axis.magnitude() < 1e-3f) axis = Vector3::right() - a * Vector3::Dot(a, Vector3::right());
        return AngleAxis(180.0f, axis);
    }
    return Q(glm::rotation(G(a), G(b)));
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    const Vector3 f = forward.normalized();
    if (f == Vector3{}) return Identity();
    Vector3 r = Vector3::Cross(upwards, f).normalized();
    if (r == Vector3{}) {
        // Up along forward: the turn that brings +Z onto forward.
        return FromToRotation(Vector3::forward(), f);
    }
    const Vector3 u = Vector3::Cross(f, r);
    const glm::mat3 m(G(r), G(u), G(f));  // columns: right, up, forward
    return Q(glm::normalize(glm::quat_cast(m)));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float d = std::fmin(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return Q(glm::slerp(G(a.normalized()), G(b.normalized()), Mathf::Clamp01(t)));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::Clamp01(t);
    Quaternion bb = b;
    if (Dot(a, b) < 0) bb = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t, a.w + (bb.w - a.w) * t}
        .normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return Slerp(from, to, std::fmin(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
