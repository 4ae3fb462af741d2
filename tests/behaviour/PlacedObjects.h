#pragma once
// Placed voxel objects for the jump and climb tests: rectangles of the floor (world x and z) that
// answer a design type with an object, and ladders made of an object with an off-mesh link from a
// foot point to a top point, entered as a ladder in use is.

#include <memory>
#include <optional>
#include <vector>

#include "engine/navigation/OffMeshLink.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "voxel/OVSerialData.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelObject.h"

namespace ovtest {

class PlacedObjects final : public OVVoxelFloorMap::Objects {
public:
    struct Placed {
        float x0, z0, x1, z1;
        std::int32_t designType;
        std::shared_ptr<OVVoxelObject> object;
    };

    std::shared_ptr<OVVoxelObject> Add(float x0, float z0, float x1, float z1, OVVoxelDefine::VoxelDesignType type,
                                       std::int32_t designId = 0) {
        auto obj = std::make_shared<OVVoxelObject>();
        obj->serialData = std::make_shared<OVSerialData>();
        obj->SetDesignType(static_cast<std::int32_t>(type));
        obj->SetDesignID(designId);
        obj->gameObject = engine::GameObject::Create("placed");
        m_Placed.push_back({x0, z0, x1, z1, static_cast<std::int32_t>(type), obj});
        return obj;
    }

    // A ladder from foot to top over the rectangle, entered; its link is returned.
    engine::OffMeshLink* AddLadder(float x0, float z0, float x1, float z1, const engine::Vector3& foot,
                                   const engine::Vector3& top) {
        auto obj = Add(x0, z0, x1, z1, OVVoxelDefine::VoxelDesignType::LADDER);
        engine::GameObject* go = obj->gameObject.Get();
        engine::GameObject* s = engine::GameObject::Create("start", go);
        engine::GameObject* e = engine::GameObject::Create("end", go);
        s->GetTransform()->SetPosition(foot);
        e->GetTransform()->SetPosition(top);
        auto* link = go->AddComponent<engine::OffMeshLink>();
        link->SetStartTransform(s->GetTransform());
        link->SetEndTransform(e->GetTransform());
        obj->DoEnter(false, false);
        return link;
    }

    std::optional<std::int32_t> GetChannelDesignID(float x, float z) const override {
        if (auto o = GetVoxelByDesignType(x, z, static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::CHANNEL)))
            return o->DesignID();
        return std::nullopt;
    }
    void GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>&) const override {}
    std::shared_ptr<OVVoxelObject> GetVoxelByDesignType(float x, float z, std::int32_t designType) const override {
        for (const Placed& p : m_Placed)
            if (p.designType == designType && x >= p.x0 && x < p.x1 && z >= p.z0 && z < p.z1) return p.object;
        return nullptr;
    }

private:
    std::vector<Placed> m_Placed;
};

}  // namespace ovtest
