#include "scene/OVAudioManager.h"

#include "world/OVWorld.h"

OVAudioManager& OVAudioManager::Instance() {
    static OVAudioManager s_instance;
    return s_instance;
}

void OVAudioManager::Update() {}

std::int32_t OVAudioManager::PlaySound(const std::string& name, const OVSoundCaster* caster, bool, bool, bool,
                                       std::int32_t frequency, bool) {
    if (name.empty()) return 0;
    if (m_NextId == INT32_MAX) m_NextId = 0;
    const std::int32_t id = ++m_NextId;
    LiveSound s;
    s.name = name;
    s.frequency = frequency;
    if (caster) {
        s.casterId = caster->SoundCasterId();
        s.pos = caster->SoundCasterPos();
    }
    m_Sounds[id] = std::move(s);
    return id;
}

void OVAudioManager::SetSoundPos(std::int32_t id, const engine::Vector3& pos) {
    auto it = m_Sounds.find(id);
    if (it != m_Sounds.end()) it->second.pos = pos;
}

void OVAudioManager::StopSound(std::int32_t id) { m_Sounds.erase(id); }
