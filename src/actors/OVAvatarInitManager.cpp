/*
 * Maps a name to a shared record; lookups return the stored pointer itself, so changes made
 * through it show in later lookups.
 */
#include "actors/OVAvatarInitManager.h"

OVAvatarInitManager& OVAvatarInitManager::Instance() {
    static OVAvatarInitManager s_instance;
    return s_instance;
}

void OVAvatarInitManager::AddAvatarInit(const std::string& name, std::shared_ptr<OVAvatarInit> avatar) {
    // Holders of a replaced record keep it alive through their own pointer.
    m_dicAvatars.insert_or_assign(name, std::move(avatar));
}

std::shared_ptr<OVAvatarInit> OVAvatarInitManager::GetAvatarInit(const std::string& name) const {
    if (name.empty()) return nullptr;
    auto it = m_dicAvatars.find(name);
    return it == m_dicAvatars.end() ? nullptr : it->second;
}
