#pragma once
// Visual effects.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

namespace engine {
class Transform;
}

class OVEffectManager {
public:
    static OVEffectManager& Instance();
    bool Init();
    void Update();
    void LateUpdate();
    // True when the transform belongs to one of the live effects.
    bool IsTransformBelongEffect(engine::Transform* trans);
};
