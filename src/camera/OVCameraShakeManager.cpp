/*
 * Turns the running shake record into a camera offset for the current frame. StartNewShake stores
 * the record with its start time, start frame and origin, and GetOffset works everything else out
 * from these on each call. The offset is range falloff times random amplitude times a sine.
 * Nothing clears the record when a shake ends: GetOffset then just returns zero until a new shake
 * replaces it.
 */
#include "camera/OVCameraShakeManager.h"

#include <algorithm>
#include <cmath>

#include "actors/OVActorMain.h"
#include "effects/OVEffectData.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

// Both clocks are taken here because GetOffset checks Life against game time but advances the wave
// by frames.
void OVCameraShakeManager::StartNewShake(std::shared_ptr<OVCameraShakeData> data, const engine::Vector3& pos) {
    if (!data) return;
    m_Data = std::move(data);
    m_StartTime = engine::Time::time();
    m_StartFrame = engine::Time::frameCount();
    m_StartPos = pos;
}

engine::Vector3 OVCameraShakeManager::GetOffset() const {
    OVCameraShakeData* d = m_Data.get();
    if (!d || d->Type == OVEffectTypes::CameraShakeType_NoShake) return {};
    // The record is shared: the correction stays for every later shake of it.
    if (d->MaxRange < d->MinRange) d->MaxRange = d->MinRange;
    const float dist = (OVActorMain::Instance().Pos() - m_StartPos).magnitude();
    if (dist > d->MaxRange) return {};
    float q = 1;
    // Full strength up to MinRange, then a linear fall to 0 at MaxRange: with ranges 2 and 10, a
    // distance of 4 gives 6 / 8 = 0.75. Equal ranges skip the division by zero and keep q at 1.
    if (dist > d->MinRange && d->MaxRange > d->MinRange) q = (d->MaxRange - dist) / (d->MaxRange - d->MinRange);
    if (engine::Time::time() - m_StartTime > d->Life) return {};
    const std::int32_t n = engine::Time::frameCount() - m_StartFrame;
    const float s = static_cast<float>(n) * m_SampleStep;
    float low = d->MinAmplitude;
    float high = std::max(d->MaxAmplitude, d->MinAmplitude);
    if (d->AmplitudeAttenuation != 0) {
        // Hyperbolic decay: an attenuation of 2 gives inv 0.5, so at s = 0.5 the amplitudes are
        // halved.
        const float inv = 1.0f / d->AmplitudeAttenuation;
        const float g = inv / (inv + s);
        low = d->MinAmplitude * g;
        high = d->MaxAmplitude * g;
    }
    const float r = engine::Random::Range(low, high);
    float f = d->Frequency;
    // Without an attenuation rate the frequency keeps its value past the keep duration
    // (the formula would give infinity over infinity).
    if (d->FrequencyKeepDuration > 0 && s > d->FrequencyKeepDuration && d->FrequencyAttenuation != 0) {
        const float h = 1.0f / d->FrequencyAttenuation;
        f = f * h / (s + h);
    }
    // n is 0 in the starting frame, so the wave begins at zero. With the default step, a frequency
    // of 15 moves a quarter turn per frame and peaks at n = 1.
    const double arg =
        static_cast<double>(f) * 6.283185307179586 * static_cast<double>(n) * static_cast<double>(m_SampleStep);
    const float v = static_cast<float>(q * r * std::sin(arg));
    switch (d->Type) {
        case OVEffectTypes::CameraShakeType_Normal:
            return {v, v, 0};
        case OVEffectTypes::CameraShakeType_Horizontal:
            return {v, 0, 0};
        case OVEffectTypes::CameraShakeType_Vertical:
            return {0, v, 0};
        default:
            return {};
    }
}
