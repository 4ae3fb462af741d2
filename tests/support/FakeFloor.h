#pragma once
// A floor for tests: a real floor map of cellsX by cellsZ half-unit cells from the origin, each
// with a height and mask bits. Install writes it as the MS-NRBF bytes a floor's data asset holds
// and hands them to a new current floor's load callback, as a finished floor load does: the map
// is imported, and the dynamic-flag and floor-loaded events are posted (delivered at the next
// event update).

#include <cstdint>
#include <memory>
#include <string>

#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelFloorMapData.h"
#include "voxel/OVVoxelManager.h"

namespace ovtest {

class FakeFloor {
public:
    static constexpr float Cell = 0.5f;

    // cellsX by cellsZ cells, every one of height `height` and mask `mask`.
    FakeFloor(int cellsX, int cellsZ, float height = 0, std::int32_t mask = 1);

    void SetCell(int cx, int cz, float height, std::int32_t mask);
    OVVoxelFloorMapData& Data() { return m_Data; }

    // The floor made current by Install.
    std::shared_ptr<OVVoxelFloorMap> floor;

    // Makes the floor current on a new terrain and feeds its map through the load callback.
    static std::shared_ptr<FakeFloor> Install(std::shared_ptr<FakeFloor> fake);
    static void Remove();

    // The bytes of a floor-map text asset, as a bundle carries them.
    static std::shared_ptr<engine::Object> TextAssetOf(const OVVoxelFloorMapData& data, const std::string& name = "f0");

private:
    OVVoxelFloorMapData m_Data;
};

}  // namespace ovtest
