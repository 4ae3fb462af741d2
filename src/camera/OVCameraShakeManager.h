#pragma once
// Camera shakes started by effects. The shakes themselves come with the effect work; until
// then no shake runs and the offset the camera rig adds is zero.

#include "engine/math/Vector3.h"

class OVCameraShakeManager {
public:
    static OVCameraShakeManager& Instance() {
        static OVCameraShakeManager s_instance;
        return s_instance;
    }
    // The sampling step of a shake, in seconds per frame.
    float m_SampleStep = 0.016666668f;
    // The offset of the running shakes this frame: x along the camera's right, y up.
    engine::Vector3 GetOffset() const { return {}; }
};
