/*
 * Turns a screen point into a ray, meets it with the plane of a rectangle, and carries the hit
 * into the rectangle's local space for the containment test. Each conversion builds on the one
 * before and passes its failure on as false. The output point is zeroed first, so a failed call
 * leaves zero in it.
 */
#include "engine/ui/RectTransformUtility.h"

namespace engine {

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, const Vector2& p) {
    if (camera) return camera->ScreenPointToRay({p.x, p.y, 0});
    return {Vector3{p.x, p.y, -100}, Vector3{0, 0, 1}};
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vector3& world) {
    if (!camera) return {world.x, world.y};
    const Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, const Vector2& p,
                                                              const Camera* camera, Vector3& world) {
    world = {};
    if (!rect || !rect->IsAlive()) return false;
    const Ray ray = ScreenPointToRay(camera, p);
    Transform* t = rect->GetTransform();
    rect->rect();  // brings the rectangle's position in line first
    // The plane passes through the pivot and faces the rectangle's local -Z, so tilted rectangles
    // are met where they really are.
    const Vector3 normal = t->rotation() * Vector3{0, 0, -1};
    float distance = 0;
    // Fails when the ray does not meet the plane, for instance when it runs parallel to it.
    if (!ray.IntersectPlane(normal, t->position(), distance)) return false;
    world = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& p,
                                                              const Camera* camera, Vector2& local) {
    local = {};
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, p, camera, world)) return false;
    const Vector3 l = rect->GetTransform()->InverseTransformPoint(world);
    local = {l.x, l.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& p,
                                                        const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, p, camera, local)) return false;
    // The test runs in local space, so rotation and scale need no handling of their own.
    return rect->rect().Contains(local);
}

}  // namespace engine
