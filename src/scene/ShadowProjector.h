#pragma once
// The projected shadow of the local player: a component on the scene object "ShadowProjector"
// that follows its target and renders its first child camera by hand every frame, with the
// asset manager's diffuse shader replacing every object's shader when there is one. The child
// camera is found once, then disabled (so that it does not render by itself) with HDR and
// multisample anti-aliasing off. Without a child camera it only follows.

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

class ShadowProjector : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> Target;
    engine::Ref<engine::Camera> TargetCamera;

    void Update() override;

private:
    bool m_LookedForCamera = false;
};

// Registers "ShadowProjector" (no fields) for bundles; calling it again does no harm.
void RegisterShadowProjectorComponentType();
