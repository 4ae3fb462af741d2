#include "scene/OVAudioManager.h"

OVAudioManager& OVAudioManager::Instance() {
    static OVAudioManager s_instance;
    return s_instance;
}

void OVAudioManager::Update() { }

// ---- sounds at actors (actor life) ----

std::int32_t OVAudioManager::PlaySound(const std::string& name, const OVActorBase* actor, bool, bool,
                                       bool useSpeed1X, Frequency, bool dontCareSame) {
    if (name.empty()) return 0;
    SoundRequest r;
    r.id = ++m_NextSoundId;
    r.name = name;
    r.actor = actor;
    r.useSpeed1X = useSpeed1X;
    r.dontCareSame = dontCareSame;
    m_SoundRequests.push_back(r);
    return r.id;
}

void OVAudioManager::StopSound(std::int32_t id) {
    for (auto& r : m_SoundRequests)
        if (r.id == id) r.stopped = true;
}

void OVAudioManager::SetSoundPos(std::int32_t id, const engine::Vector3& pos) {
    for (auto& r : m_SoundRequests)
        if (r.id == id) r.pos = pos;
}
