#pragma once
// An affine placement as a 4 x 4 matrix (the last row 0, 0, 0, 1): the three axis columns and
// the translation. What a transform's local-to-world placement is, without its parts: built
// from where the transform puts its origin and its unit axes, so scale and shear through a
// hierarchy are kept exactly.

#include "engine/math/Vector3.h"

namespace engine {

struct Matrix4x4 {
    Vector3 x{1, 0, 0};  // the image of the unit x axis (column 0)
    Vector3 y{0, 1, 0};
    Vector3 z{0, 0, 1};
    Vector3 t{0, 0, 0};  // the translation (column 3)

    static Matrix4x4 identity() { return {}; }
    bool isIdentity() const { return *this == Matrix4x4{}; }
    Vector3 MultiplyPoint(const Vector3& p) const { return x * p.x + y * p.y + z * p.z + t; }
    Vector3 MultiplyVector(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    bool operator==(const Matrix4x4&) const = default;
};

}  // namespace engine
