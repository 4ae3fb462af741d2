#pragma once
// The camera shake started by effects. One shake runs at a time; each call of GetOffset
// samples it for the current frame: a sine with a random amplitude, weakened by the local
// player's distance from the shake's origin, with amplitude and frequency that may decay.
// Shake time counts engine frames (frames since start × m_SampleStep) while the shake's Life
// is measured in game time, so a slower frame rate slows the wave but not the end.

#include <cstdint>
#include <memory>

#include "engine/math/Vector3.h"

class OVCameraShakeData;

class OVCameraShakeManager {
public:
    static OVCameraShakeManager& Instance() {
        static OVCameraShakeManager s_instance;
        return s_instance;
    }

    // Makes the record the running shake from now, at that origin; none changes nothing. The
    // record stays alive as long as the shake holds it.
    void StartNewShake(std::shared_ptr<OVCameraShakeData> data, const engine::Vector3& pos);
    // The offset of the running shake this frame: x along the camera's right, y up. A new
    // random amplitude is drawn on every call.
    engine::Vector3 GetOffset() const;

    const OVCameraShakeData* ActiveShake() const { return m_Data.get(); }

    // The sampling step of a shake, in seconds per frame.
    float m_SampleStep = 0.016666668f;

private:
    std::shared_ptr<OVCameraShakeData> m_Data;
    float m_StartTime = 0;
    std::int32_t m_StartFrame = 0;
    engine::Vector3 m_StartPos;
};
