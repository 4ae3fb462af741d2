#include "actors/OVPub.h"

#include <vector>

OVPub& OVPub::Instance() {
    static OVPub s_instance;
    return s_instance;
}

void OVPub::Update() {}

void OVPub::LateUpdate() {
    // A snapshot: a step may add or remove pub actors.
    std::vector<std::uint32_t> ids;
    ids.reserve(m_Actors.size());
    for (const auto& [id, actor] : m_Actors) ids.push_back(id);
    for (std::uint32_t id : ids)
        if (OVActorBase* actor = FindActor(id)) actor->LateUpdate();
}

OVActorBase* OVPub::AddActor(std::uint32_t id) {
    auto& slot = m_Actors[id];
    if (!slot) {
        slot = std::make_unique<OVActorBase>();
        slot->Id = id;
        slot->Type = EActorType::Pub;
    }
    return slot.get();
}

void OVPub::RemoveActor(std::uint32_t id) { m_Actors.erase(id); }

OVActorBase* OVPub::FindActor(std::uint32_t id) const {
    auto it = m_Actors.find(id);
    return it == m_Actors.end() ? nullptr : it->second.get();
}

void OVPub::OnScreenClick(const engine::Vector2&) {}
