/*
 * Builds floor data in memory and sends it, serialized, through a real floor map's load callback.
 * The constructor and SetCell fill the height and mask tables, which share one index. Install
 * writes the tables out as they are at that moment, so cells belong in place before it.
 */
#include "tests/support/FakeFloor.h"

#include <stdexcept>

#include "engine/assets/TextAsset.h"

namespace ovtest {

FakeFloor::FakeFloor(int cellsX, int cellsZ, float height, std::int32_t mask) {
    m_Data.mapSizeX = cellsX;
    m_Data.mapSizeY = cellsZ;
    const std::size_t n = static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsZ);
    m_Data.mapMaskTables.assign(n, mask);
    m_Data.mapHeightTables.assign(n, height);
}

void FakeFloor::SetCell(int cx, int cz, float height, std::int32_t mask) {
    if (cx < 0 || cz < 0 || cx >= m_Data.mapSizeX || cz >= m_Data.mapSizeY) return;
    // Cells run along x first: on a floor 4 cells wide, cell (1, 2) has index 2 * 4 + 1 = 9.
    const std::size_t i =
        static_cast<std::size_t>(cz) * static_cast<std::size_t>(m_Data.mapSizeX) + static_cast<std::size_t>(cx);
    m_Data.mapHeightTables[i] = height;
    m_Data.mapMaskTables[i] = mask;
}

std::shared_ptr<engine::Object> FakeFloor::TextAssetOf(const OVVoxelFloorMapData& data, const std::string& name) {
    const engine::nrbf::WriteResult bytes = data.Write();
    if (!bytes) throw std::runtime_error("FakeFloor: " + bytes.error);
    return std::make_shared<engine::TextAsset>("mapdata_" + name, bytes.bytes);
}

std::shared_ptr<FakeFloor> FakeFloor::Install(std::shared_ptr<FakeFloor> fake) {
    auto terrain = std::make_shared<OVVoxelManager::Terrain>();
    // The floor becomes current before its load callback runs, so code reached from there already
    // finds it in the manager.
    fake->floor = std::make_shared<OVVoxelFloorMap>();
    terrain->curFloor = fake->floor;
    OVVoxelManager::Instance().curTerrain = terrain;
    fake->floor->OnLoadFloorMap(TextAssetOf(fake->m_Data), "voxel/mapdata_f0.bundle", AssetType::Scene);
    return fake;
}

void FakeFloor::Remove() { OVVoxelManager::Instance().curTerrain.reset(); }

}  // namespace ovtest
