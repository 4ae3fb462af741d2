#pragma once
// Rotations as unit quaternions. Angles at the API are degrees; Euler angles apply Z, then X,
// then Y (roll, pitch, yaw), and read back each in [0, 360). `a * b` applies b first. A zero
// quaternion (the default of nothing) acts as the identity wherever a rotation is needed.

#include <cstring>

#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static Quaternion Identity() { return {}; }
    static Quaternion identity() { return {}; }
    bool operator==(const Quaternion&) const = default;

    // a * b applies b first.
    Quaternion operator*(const Quaternion& b) const;
    Vector3 operator*(const Vector3& v) const;
    static Quaternion Inverse(const Quaternion& q);

    // Unit length; a zero quaternion gives the identity.
    Quaternion normalized() const;
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // Rotation by z degrees about Z, then x about X, then y about Y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
    // Each angle in [0, 360).
    Vector3 eulerAngles() const;

    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // The smallest rotation taking the direction from onto the direction to; for opposite
    // directions the turn is about the up axis when from is not vertical (forward to back is a
    // yaw of 180). Identity when either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // Forward along forward, the top as close to upwards as it can; identity for a zero forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up());
    // The angle in degrees between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // t clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    // Turns from toward to by at most maxDegreesDelta.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
};

// The look rotation (up the world's up) of the last forward asked for, kept: a facing that stays
// the same from frame to frame, as along a straight walk, costs no new rotation. Forwards are
// compared as bits: the same bits make the same rotation, and 0 and -0 are never taken for one
// another.
class KeptLookRotation {
public:
    const Quaternion& For(const Vector3& forward) {
        if (!m_Has || std::memcmp(&forward, &m_Forward, sizeof forward) != 0) {
            m_Rotation = Quaternion::LookRotation(forward);
            m_Forward = forward;
            m_Has = true;
        }
        return m_Rotation;
    }

private:
    Vector3 m_Forward;
    Quaternion m_Rotation;
    bool m_Has = false;
};

}  // namespace engine
