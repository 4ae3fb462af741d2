#include "effects/OVDropManager.h"

#include "engine/scene/Transform.h"
#include "ui/OVUIManager.h"

engine::Vector3 OVDrop::Pos() const {
    if (engine::GameObject* go = DropObject.Get()) return go->GetTransform()->position();
    return BirthPos;
}

OVDropManager& OVDropManager::Instance() {
    static OVDropManager s_instance;
    return s_instance;
}

void OVDropManager::Update() {}

std::int32_t OVDropManager::AddDrop(std::uint32_t ownerId, std::int32_t modelType, const std::string& modelFile,
                                    float modelScale, std::int32_t quality, float centerX, float centerZ, float posX,
                                    float posZ, float delay, float life, const std::string& showNum,
                                    std::int32_t effectId, float effectScale, float heightParam, float flyInDist,
                                    const std::string& flyInAnim, const std::string& flyOutAnim,
                                    const std::string& flySuperOutAnim, const std::string& stayAnim) {
    auto drop = std::make_unique<OVDrop>();
    drop->ID = ++m_NextId;
    drop->OwnerId = ownerId;
    drop->ModelType = modelType;
    drop->ModelFile = modelFile;
    drop->ModelScale = modelScale;
    drop->Quality = quality;
    drop->CenterPos = {centerX, 0, centerZ};
    drop->BirthPos = {posX, 0, posZ};
    drop->Delay = delay;
    drop->Life = life;
    drop->ShowNum = showNum;
    drop->EffectId = effectId;
    drop->EffectScale = effectScale;
    drop->HeightParam = heightParam;
    drop->FlyInDist = flyInDist;
    drop->FlyInAnim = flyInAnim;
    drop->FlyOutAnim = flyOutAnim;
    drop->FlySuperOutAnim = flySuperOutAnim;
    drop->StayAnim = stayAnim;
    const std::int32_t id = drop->ID;
    m_Drops[id] = std::move(drop);
    return id;
}

void OVDropManager::Release(OVDrop& drop, bool pickUp) {
    if (pickUp) drop.PickedUp = true;
    OVUIManager::Instance().RemoveTraceDrop(drop.ID);
    if (engine::GameObject* go = drop.DropObject.Get()) engine::Object::Destroy(go);
    drop.DropObject.Reset();
}

void OVDropManager::ClearDrop(bool pickUp) {
    // Taken out first: a label's removal must not find a half-released table.
    auto drops = std::move(m_Drops);
    m_Drops.clear();
    for (auto& [id, drop] : drops) Release(*drop, pickUp && !drop->PickedUp);
}

void OVDropManager::RemoveDrop(std::int32_t id) {
    auto it = m_Drops.find(id);
    if (it == m_Drops.end()) return;
    std::unique_ptr<OVDrop> drop = std::move(it->second);
    m_Drops.erase(it);
    Release(*drop, false);
}

OVDrop* OVDropManager::GetDrop(std::int32_t id) const {
    auto it = m_Drops.find(id);
    return it == m_Drops.end() ? nullptr : it->second.get();
}

void OVDropManager::SetDropObject(std::int32_t id, engine::GameObject* obj) {
    OVDrop* drop = GetDrop(id);
    if (!drop) return;
    drop->DropObject = obj;
    OVUIManager::Instance().ActiveTrace(id);
}
