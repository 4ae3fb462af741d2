#pragma once
// Carriers for tests that need one to stand somewhere without a whole floor: a scene object on
// the moving layer, a placed CARRIER record of a design id covering sx x sy cells from where the
// object stands, its node (kept by the returned record: the carrier holds it weakly) linked to a
// carrier component. A moving one is listed among the moving carriers at once, as its first
// enabled frame would list it. And rays that hit at one height wherever they are cast.

#include <memory>
#include <optional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelMono.h"
#include "voxel/OVVoxelObject.h"

namespace ovtest {

struct TestCarrier {
    engine::GameObject* go = nullptr;
    std::shared_ptr<OVVoxelObject> node;
    OVVoxelCarrier* carrier = nullptr;
};

inline TestCarrier MakeCarrier(const std::string& name, const engine::Vector3& at, std::int32_t designID, int sx,
                               int sy, bool moving) {
    TestCarrier t;
    t.go = engine::GameObject::Create(name);
    t.go->SetLayer(9);
    t.go->GetTransform()->SetPosition(at);
    auto* mono = t.go->AddComponent<OVVoxelMono>();
    mono->serialData->classType = OVVoxelDefine::OBJECT;
    OVVoxelDataObject d(mono->serialData);
    d.SetDesignType(static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::CARRIER));
    d.SetDesignID(designID);
    d.SetSizeX(sx);
    d.SetSizeY(sy);
    d.SetCarrierXZMove(moving);
    t.node = std::dynamic_pointer_cast<OVVoxelObject>(OVVoxelBase::CreateVoxelInstByMono(mono));
    t.carrier = t.go->AddComponent<OVVoxelCarrier>();
    t.carrier->voxelObject = t.node;
    if (moving) OVVoxelCarrier::s_listMoveCarrier.emplace_back(t.carrier);
    return t;
}

class FlatRays final : public OVVoxelManager::RaySeam {
public:
    explicit FlatRays(std::optional<float> y) : hitY(y) {}
    std::optional<float> hitY;
    std::optional<float> RaycastDown(const engine::Vector3&, float, int) override { return hitY; }
    std::optional<bool> FirstObjectDanger(const engine::Vector3&, float, int) override { return std::nullopt; }
};

}  // namespace ovtest
