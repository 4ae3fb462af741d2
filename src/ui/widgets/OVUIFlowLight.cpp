/*
 * Animates two material floats with a two-state timer: Start turns the band off and draws a delay,
 * then Update alternates between waiting and sweeping, with an m_fChangeTime of 0 marking that the
 * next frame must take the new phase's start time.
 */
#include "ui/widgets/OVUIFlowLight.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace {
constexpr float kPhase = 2.5f;
}  // namespace

void OVUIFlowLight::Set(const char* property, float value) {
    engine::Image* image = m_Image.Get(*this);
    if (!image) return;
    if (auto material = image->material()) material->SetFloat(property, value);
}

void OVUIFlowLight::Start() {
    m_bStop = true;
    m_fStartTime = 3 * engine::Random::value();
    m_fChangeTime = 0;
    Set("_FlowX", m_fStartFlowX);
    Set("_Power", 0);
}

void OVUIFlowLight::Update() {
    if (m_fStartTime > 0) {
        m_fStartTime -= engine::Time::deltaTime();
        return;
    }
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
    if (m_fChangeTime == 0) m_fChangeTime = now;
    const float e = now - m_fChangeTime;
    if (!m_bStop) {
        // After 2.5 s the band is at about 0.3 - 0.5 * 2.5 = -0.95.
        Set("_FlowX", m_fStartFlowX - 0.5f * e);
        if (e > kPhase) {
            m_bStop = true;
            m_fChangeTime = 0;
            Set("_Power", 0);
        }
    } else if (e > kPhase) {
        m_bStop = false;
        m_fChangeTime = 0;
        Set("_Power", 1);
        Set("_FlowX", m_fStartFlowX);
    }
}
