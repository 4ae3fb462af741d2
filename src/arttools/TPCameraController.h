#pragma once
// A third-person walk-through: W, S, A, D walk a target over the ground relative to the camera's
// view, and the camera orbits it.
//
// First frame: TargetAnimation = the target's legacy animation.
// Every frame: holding the right mouse button, Yaw += horizontal axis × sensitivity and Pitch +=
// vertical axis × sensitivity; Distance -= zoom axis × sensitivity; the camera's local Euler
// angles become (Pitch, Yaw, 0). The renderers under "Grass", found anew each frame, get
// "_CameraPos" = the camera's position and "_CameraDir" = the reverse of its forward.
// After every frame (with a target and a camera): the held keys give a direction, the camera's
// flattened forward turned towards the input (W straight on, S back, A left, D right, two keys in
// between), which becomes the target's forward; the target cross-fades to "run" (0.13 s) unless
// it plays, or with no key to "idle" likewise. The target moves by direction × MoveSpeed × dt,
// its height from a ray straight down from RaycastHeight.Maximum over Maximum - Minimum units
// (0 without a hit). The camera then sits Distance behind the target along its own forward
// axis, raised by VerticalOffset along its up axis.

#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/ObjectPath.h"

class TPCameraController final : public engine::Behaviour {
public:
    struct InputAxisInfo {
        std::string Name;
        float Sensitivity = 1;
    };
    struct InputInfo {
        InputAxisInfo Horizontal{"Mouse X", 3};
        InputAxisInfo Vertical{"Mouse Y", 3};
        InputAxisInfo Zoom{"Mouse ScrollWheel", 1};
    };
    struct LimitsInfo {
        float Minimum = -1000;
        float Maximum = 1000;
    };
    static constexpr float CrossFadeTime = 0.13f;

    engine::ObjectPathRef<engine::Transform> Target;
    float MoveSpeed = 2;
    engine::ObjectPathRef<engine::Camera> TPCamera;
    float Pitch = 36;
    float Yaw = 75;
    float Distance = 6;
    float VerticalOffset = 0.5f;
    InputInfo InputAxes;
    engine::Ref<engine::Animation> TargetAnimation;
    LimitsInfo RaycastHeight;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    static void RegisterComponentType();
};
