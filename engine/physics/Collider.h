#pragma once
// Collider shapes and their world bounds: the axis-aligned box around the shape as the object's
// transform places, turns and scales it. Box and mesh bounds turn their local box's corners;
// a sphere grows by the largest scale of the three axes; a capsule's radius by the larger of
// the two scales across its axis and its height by the scale along it. No simulation runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;
namespace physicsdetail {
struct WorldEntryAccess;
}

class Collider : public Component {
public:
    bool enabled = true;
    bool isTrigger = false;
    Vector3 center;

    // The world-space axis-aligned bounds; (centre, zero) of the object for a destroyed one.
    virtual Bounds bounds() const = 0;
    // The rigid body on the collider's object or the nearest one above it, or null.
    Rigidbody* attachedRigidbody() const;

    // Every collider made and not yet freed, active or not, so that physics queries visit the
    // colliders alone instead of every object of the scenes. The order is creation order until one
    // is freed: the last then takes the freed one's place.
    static const std::vector<Collider*>& All();

protected:
    Collider();
    ~Collider() override;
    // The world box around the local box (centre c, size s) as the transform places it.
    Bounds WorldBoxBounds(const Vector3& c, const Vector3& s) const;

private:
    friend struct physicsdetail::WorldEntryAccess;
    std::size_t m_AllIndex = 0;
    // The physics world's record of this collider while it has one, so that a query's sync finds
    // it without a look-up; the world clears it when the record goes. With it, the sync that last
    // met the collider and the layer the record holds, so that a sync for a mask without the
    // collider's layer reads the collider alone.
    void* m_WorldEntry = nullptr;
    std::uint64_t m_WorldSeen = 0;
    int m_WorldLayer = 0;
};

class BoxCollider final : public Collider {
public:
    Vector3 size{1, 1, 1};
    Bounds bounds() const override { return WorldBoxBounds(center, size); }
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    Bounds bounds() const override;
};

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // the axis along its height: X 0, Y 1, Z 2
    Bounds bounds() const override;
};

// A mesh is known by its name and its local bounds.
class MeshCollider final : public Collider {
public:
    std::string sharedMesh;
    Vector3 meshCenter;
    Vector3 meshSize;
    bool convex = false;
    Bounds bounds() const override { return WorldBoxBounds(meshCenter, meshSize); }
};

// Registers the four colliders and Rigidbody with the component type registry (fields in
// docs/bundle-format.md); calling it again does no harm.
void RegisterPhysicsComponentTypes();

}  // namespace engine
