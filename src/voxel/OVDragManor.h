#pragma once
// Drags a home piece with a finger: a component the piece's model template carries. While
// editing, a finger put down on the piece (off the UI) takes it: the selected piece at once, any
// other after "OVManor.canEdit" allowed it as the selection. Each frame the finger's ray through
// the world camera gives the target, clamped into the shown edit area at the floor's height; the
// piece follows in whole-unit steps only (a target whose whole parts of x, y and z all equal the
// piece's leaves it where it is).
//
// Listens to the finger downs and ups while enabled; disabling or destroying it stops listening.

#include <cstdint>
#include <memory>

#include "engine/core/Delegate.h"
#include "engine/input/FingerGestures.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"

class OVVoxelObject;

class OVDragManor : public engine::Behaviour {
public:
    // The layers the finger rays test: every layer but "Ignore Raycast" (2).
    std::int32_t LayerMask = engine::Physics::DefaultRaycastLayers;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void OnFingerDown(const engine::Finger& finger);
    void OnFingerUp(const engine::Finger& finger);

    // The finger that drags (its index), -1 for none; the piece dragged, or null.
    int draggingFinger = -1;
    std::shared_ptr<OVVoxelObject> m_vobj;

private:
    void Listen(bool on);
    bool m_Listening = false;
    engine::Delegate<void(const engine::Finger&)> m_Down;
    engine::Delegate<void(const engine::Finger&)> m_Up;
};

// Registers "OVDragManor" with the bundles' component types.
void RegisterDragManorType();
