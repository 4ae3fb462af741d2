#pragma once
// A rigid body's state as the game sets and reads it; no dynamics run.

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Rigidbody final : public Component {
public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool detectCollisions = true;
    int constraints = 0;  // RigidbodyConstraints bits
    int interpolation = 0;
    int collisionDetectionMode = 0;
    Vector3 velocity;
    Vector3 angularVelocity;

    // The physics move of a kinematic body: no dynamics run, so it ends where placing the object
    // there does.
    void MovePosition(const Vector3& position);

    void Sleep() { m_Sleeping = true; }
    void WakeUp() { m_Sleeping = false; }
    bool IsSleeping() const { return m_Sleeping; }

private:
    bool m_Sleeping = false;
};

inline void Rigidbody::MovePosition(const Vector3& position) {
    if (Transform* t = GetTransform()) t->SetPosition(position);
}

}  // namespace engine
