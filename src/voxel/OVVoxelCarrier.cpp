#include "voxel/OVVoxelCarrier.h"

#include <algorithm>

#include "engine/scene/Transform.h"

std::vector<std::weak_ptr<OVVoxelCarrier>> OVVoxelCarrier::s_listCarrier;
std::vector<std::weak_ptr<OVVoxelCarrier>> OVVoxelCarrier::s_listMoveCarrier;

bool OVVoxelCarrier::TestPos(float x, float y) const {
    engine::GameObject* go = gameObject.Get();
    if (!go) return false;
    const engine::Vector3 p = go->GetTransform()->position();
    return x >= p.x && y >= p.z && x < p.x + SizeX * 0.5f && y < p.z + SizeY * 0.5f;
}

float OVVoxelCarrier::WorldY() const {
    engine::GameObject* go = gameObject.Get();
    return go ? go->GetTransform()->position().y : 0.0f;
}

void OVVoxelCarrier::Register(const std::shared_ptr<OVVoxelCarrier>& carrier, bool movesHorizontally) {
    if (!carrier) return;
    s_listCarrier.push_back(carrier);
    if (movesHorizontally) s_listMoveCarrier.push_back(carrier);
}

void OVVoxelCarrier::Unregister(const OVVoxelCarrier* carrier) {
    for (auto* list : {&s_listCarrier, &s_listMoveCarrier})
        std::erase_if(*list, [carrier](const std::weak_ptr<OVVoxelCarrier>& w) {
            const auto c = w.lock();
            return !c || c.get() == carrier;
        });
}

void OVVoxelCarrier::ClearLists() {
    s_listCarrier.clear();
    s_listMoveCarrier.clear();
}

std::shared_ptr<OVVoxelCarrier> OVVoxelCarrier::CarrierAt(float x, float z, bool moveOnly) {
    for (const auto& weak : moveOnly ? s_listMoveCarrier : s_listCarrier) {
        std::shared_ptr<OVVoxelCarrier> c = weak.lock();
        if (c && c->IsAlive() && c->TestPos(x, z)) return c;
    }
    return nullptr;
}
