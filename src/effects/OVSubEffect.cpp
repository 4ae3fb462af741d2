#include "effects/OVSubEffect.h"

#include "effects/OVEffect.h"
#include "effects/OVEffectData.h"
#include "engine/core/Time.h"

bool OVSubEffect::Load(const OVSubEffectData* data) {
    if (!data) return false;
    m_Data = data;
    BornTime = engine::Time::time();
    if (FatherEffect) BornPos = FatherEffect->CasterPos;
    return true;
}

void OVSubEffect::Update() {
    if (!m_Data || Dead) return;
    if (m_Data->Life > 0 && engine::Time::time() - BornTime >= m_Data->Life) {
        Dead = true;
        Release();
    }
}

void OVSubEffect::Release() { Visible = false; }
