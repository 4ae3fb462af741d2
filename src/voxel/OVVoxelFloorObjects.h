#pragma once
// What a floor's chunks answer for the map queries, gathered from the floor's scene object when
// the floor becomes current: the chunk nodes below it (active ones) with their placed objects.
// A placed object is found by design type over a world point in chunk order, first match wins;
// a channel's design id is that of the CHANNEL object there. Dynamic footprints are not gathered
// (the floor's dynamic cells stay as the map says). The nodes are released with this object.

#include <memory>
#include <vector>

#include "voxel/OVVoxelFloorMap.h"

class OVVoxelChunk;

class OVVoxelFloorObjects final : public OVVoxelFloorMap::Objects {
public:
    explicit OVVoxelFloorObjects(engine::GameObject* floorObject);
    ~OVVoxelFloorObjects() override;
    OVVoxelFloorObjects(const OVVoxelFloorObjects&) = delete;
    OVVoxelFloorObjects& operator=(const OVVoxelFloorObjects&) = delete;

    std::optional<std::int32_t> GetChannelDesignID(float x, float z) const override;
    void GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>& out) const override { (void)out; }
    std::shared_ptr<OVVoxelObject> GetVoxelByDesignType(float x, float z, std::int32_t designType) const override;

    const std::vector<std::shared_ptr<OVVoxelChunk>>& Chunks() const { return m_Chunks; }

private:
    std::vector<std::shared_ptr<OVVoxelChunk>> m_Chunks;
};
