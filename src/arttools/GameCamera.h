#pragma once
// A free orbit camera for walking through scenes: W, S, A, D move the point it orbits over the
// ground, the right mouse button turns it, the wheel zooms, and the grass shader gets the camera's
// position and a trajectory texture.
//
// First frame: the fixed settings (below), the first camera under the object, the trajectory
// texture (MAPSIZE × MAPSIZE RGBA32, EmptyColor), then the placement.
// Every frame with a camera: input, placement, m_curForce -= ForceParam × dt while positive; the
// materials of the mesh renderers under "Grass" are collected while the list is empty, and each
// gets "_CameraPos" = (camera position, 0) and "_Trajectory".
// Placement: the camera becomes a child of m_attachTrans at local zero with local rotation yaw
// about up times pitch about right, moves Distance back along its view, looks at the attach point
// raised by Height, moves Zoom further back; field of view Fov, far plane Far, no occlusion
// culling.
// Input: W, S set the vertical value to +1, -1 and back to 0 on release, A, D the horizontal value
// to -1, +1 (only the key that set a value clears it). Holding the right button, Yaw and Pitch
// grow by dt × "Mouse X" / "Mouse Y" × 50; Zoom -= 2 × "Mouse ScrollWheel". The attach point moves
// by (its flattened forward × vertical + its flattened right × horizontal) × dt × 2, and any
// movement sets m_curForce = Force.

#include <memory>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/assets/Texture.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/ui/ObjectPath.h"

class GameCamera final : public engine::Behaviour {
public:
    static constexpr int MAPSIZE = 1024;
    static constexpr engine::Color EmptyColor{0, 0, 0, 0};

    engine::ObjectPathRef<engine::Transform> m_attachTrans;
    engine::Ref<engine::Camera> m_Camera;
    float m_curForce = 0;
    std::vector<std::shared_ptr<engine::Material>> m_GrassMats;
    float Fov = 45;
    float Yaw = 0;
    float Pitch = 45;
    float Distance = 22;
    float DistanceMin = 0;
    float DistanceMax = 100;
    float Far = 200;
    float Height = 0.4f;
    float SmoothSpeed = 4;
    float OutsideViewDist = 0.4f;
    float Zoom = 2;
    float ZoomMin = 0;
    float ZoomMax = 100;
    engine::Vector3 LookAtOffset;
    bool TopView = false;
    float Force = 0;
    float ForceParam = 0;
    engine::Vector3 TargetPos;
    std::shared_ptr<engine::Texture> m_texTrajectory;
    float m_fVerticalValue = 0;
    float m_fHorizontalValue = 0;

    void Start() override;
    void Update() override;

    void PlaceCamera();

    static void RegisterComponentType();

private:
    void ReadInput(float dt);
};
