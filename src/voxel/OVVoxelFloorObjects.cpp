/*
 * Collects the chunks below a floor object, has them generate their objects on construction and
 * releases them on destruction, and answers point lookups by asking each chunk in turn.
 */
#include "voxel/OVVoxelFloorObjects.h"

#include "voxel/OVVoxelChunk.h"
#include "voxel/OVVoxelDefine.h"

OVVoxelFloorObjects::OVVoxelFloorObjects(engine::GameObject* floorObject) {
    m_Chunks = OVVoxelBase::GetVoxelsInChildren<OVVoxelChunk>(floorObject);
    for (auto& chunk : m_Chunks) chunk->GenObjects();
}

OVVoxelFloorObjects::~OVVoxelFloorObjects() {
    for (auto& chunk : m_Chunks) chunk->Release();
}

std::optional<std::int32_t> OVVoxelFloorObjects::GetChannelDesignID(float x, float z) const {
    const auto obj = GetVoxelByDesignType(x, z, static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::CHANNEL));
    return obj ? std::optional<std::int32_t>(obj->DesignID()) : std::nullopt;
}

std::shared_ptr<OVVoxelObject> OVVoxelFloorObjects::GetVoxelByDesignType(float x, float z,
                                                                         std::int32_t designType) const {
    // The first hit ends the search, so where objects of two chunks cover the point, the earlier
    // chunk wins.
    for (const auto& chunk : m_Chunks)
        if (auto obj = chunk->GetObjectByDesignType(x, z, designType)) return obj;
    return nullptr;
}
