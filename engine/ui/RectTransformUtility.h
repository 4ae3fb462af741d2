#pragma once
// Conversions between screen points and UI rectangles. A null camera stands for an overlay
// canvas: screen points are then world points on the canvas plane, reached by a ray from
// (x, y, -100) along +Z.

#include "engine/render/Camera.h"
#include "engine/render/Ray.h"
#include "engine/render/Vector2.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class RectTransformUtility {
public:
    static Ray ScreenPointToRay(const Camera* camera, const Vector2& screenPoint);
    // The screen point of a world point; for a null camera its x and y.
    static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& world);
    // Where the ray through the screen point meets the rectangle's plane; false when it does not.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector3& world);
    // The same point in the rectangle's local space (x, y).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector2& local);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                             const Camera* camera);

private:
    RectTransformUtility() = delete;
};

}  // namespace engine
