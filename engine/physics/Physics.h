#pragma once
// Ray queries against the colliders of the loaded scenes. A collision world without dynamics
// mirrors every enabled collider on an active object: boxes (no margin), spheres, capsules
// along their direction, and meshes as scaled triangle meshes. The mirror is brought up to date
// before each query (new, moved, reshaped, disabled and destroyed colliders), so a query sees
// the scene as it stands; nothing needs to be called between moving objects and asking.
//
// Rules every query keeps:
// - maxDistance bounds the hit distance from the origin along the (normalised) direction;
//   a direction of zero length hits nothing.
// - layerMask selects colliders by their object's layer (bit 1 << layer); triggers are hit.
// - A ray that starts inside a box, sphere or capsule does not hit that collider.
// - A mesh is hit only on its front faces (clockwise seen from outside, the engine's winding).
//
// Meshes: a MeshCollider names its mesh and its local bounds. Its triangles come from the mesh
// source set with SetMeshSource; without one (or when the source has none for that mesh) the
// collider stands for the closed box of its local bounds, faces outward.
//
// Results name their collider with a plain pointer: valid for the frame, never to be kept.

#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/render/Ray.h"

namespace engine {

class Collider;
class MeshCollider;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int kAllLayers = -1;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    // Every layer but "Ignore Raycast" (2).
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit; false (hit untouched) when nothing is hit.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers);

    // Every collider the ray hits, its nearest hit each, sorted by distance.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = DefaultRaycastLayers);
    // As RaycastAll into the given buffer: the nearest results.size() hits, sorted; answers how
    // many were written.
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = kInfinity,
                               int layerMask = DefaultRaycastLayers);

    // Brings the mirror up to date now (the queries do it themselves).
    static void SyncTransforms();
    // The trigger test of one physics step (the engine runs it after each step's FixedUpdate
    // pass): while an enabled trigger collider is on an active object, the mirror is brought up
    // to date and each trigger's overlaps are found; a pair of which at least one collider has a
    // rigid body (attachedRigidbody) that begins to overlap calls OnTriggerEnter, one that stops
    // OnTriggerExit, on the enabled behaviours of both objects, each told of the other collider.
    // A pair whose collider is destroyed, disabled or inactive is dropped without a call.
    static void StepTriggers();
    // Trigger pairs overlapping after the last step.
    static int triggerPairCount();
    // Colliders the mirror holds after the last update.
    static int mirroredCount();

    // Supplies a mesh's triangles in the collider's local space (indices three per triangle);
    // answers false when it has none for that mesh.
    using MeshSource =
        std::function<bool(const MeshCollider& collider, std::vector<Vector3>& vertices, std::vector<int>& indices)>;
    static void SetMeshSource(MeshSource source);

    // Drops the mirror and the mesh source.
    static void ResetForTests();
};

}  // namespace engine
