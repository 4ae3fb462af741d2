#pragma once
// A half-line from an origin along a unit direction, and its crossing with a plane.

#include <cmath>

#include "engine/scene/Transform.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }

    // Distance along the ray to the plane through point with that normal; false when the ray is
    // parallel to the plane or meets it only behind its origin (or at it).
    bool IntersectPlane(const Vector3& normal, const Vector3& point, float& distance) const {
        const float denom = normal.x * direction.x + normal.y * direction.y + normal.z * direction.z;
        distance = 0;
        if (std::fabs(denom) < 1e-12f) return false;
        const Vector3 d = point - origin;
        distance = (normal.x * d.x + normal.y * d.y + normal.z * d.z) / denom;
        return distance > 0;
    }
};

}  // namespace engine
