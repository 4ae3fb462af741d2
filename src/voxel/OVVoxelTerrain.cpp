/*
 * Keeps a terrain's floor nodes in one height-ordered list and switches which of them is shown and
 * current. Initialisation gathers the floors from the scene and hides them; a floor change then
 * picks one by object name, initialises it, wraps it in a new map and starts that map's load. The
 * import path adds floors to the same list from records, without making them current. Sorting and
 * insertion share one comparison, so both keep the same order.
 */
#include "voxel/OVVoxelTerrain.h"

#include <algorithm>

#include "core/OVGame.h"
#include "engine/scene/Transform.h"

namespace {

// Strictly less: equal heights give false both ways, which the stable sort and the upper-bound
// search both require. With heights 0, 2, 2, 5 a new floor of height 2 goes in just before the 5.
bool Lower(const std::shared_ptr<OVVoxelFloor>& a, const std::shared_ptr<OVVoxelFloor>& b) {
    return OVVoxelTerrain::SortFloor(a, b) < 0;
}

}  // namespace

void OVVoxelTerrain::InitVoxel() {
    // Gathering comes before the hiding below, because it finds active floors only.
    GenObjects();
    curFloor.reset();
    curFloorNode.reset();
    for (const auto& floor : m_floors) floor->SetActive(false);
}

void OVVoxelTerrain::Release() {
    for (const auto& floor : m_floors) floor->Release();
    m_floors.clear();
    OVVoxelBase::Release();
}

void OVVoxelTerrain::GenObjects() {
    for (const auto& floor : m_floors) floor->Release();
    m_floors = GetVoxelsInChildren<OVVoxelFloor>();
    SortFloors();
}

int OVVoxelTerrain::SortFloor(const std::shared_ptr<OVVoxelFloor>& a, const std::shared_ptr<OVVoxelFloor>& b) {
    const std::int32_t ha = a->FloorHeight(), hb = b->FloorHeight();
    return ha < hb ? -1 : (ha > hb ? 1 : 0);
}

void OVVoxelTerrain::SortFloors() { std::stable_sort(m_floors.begin(), m_floors.end(), Lower); }

bool OVVoxelTerrain::ChangeFloor(const std::string& floorName) {
    std::shared_ptr<OVVoxelFloor> match;
    for (const auto& floor : m_floors) {
        const engine::GameObject* go = floor->gameObject.Get();
        // Once a match is held, a later floor of the same name falls to the else branch and is
        // hidden, as is a floor without an object.
        if (!match && go && go->GetName() == floorName)
            match = floor;
        else
            floor->SetActive(false);
    }
    if (!match) return false;
    match->SetActive(true);
    match->InitVoxel();
    auto map = std::make_shared<OVVoxelFloorMap>();
    map->gameObject = match->gameObject;
    // The rays over moving objects start half the floor's height above it and span its height.
    map->SizeHeight = match->SizeHeight();
    map->editAreaBoundsDic = match->editAreaBoundsDic;
    map->SetObjects(match);
    // Current before the load starts: a map already at hand arrives inside the load call, and
    // the scripts it calls ask about the current floor.
    curFloor = map;
    curFloorNode = match;
    map->LoadFloorMapFile(floorName);
    return true;
}

bool OVVoxelTerrain::SetFloorShow(const std::string& floorName, bool bShow) {
    bool found = false;
    // No early exit: where several floors share the name, all of them are switched, while
    // ChangeFloor takes just the first.
    for (const auto& floor : m_floors) {
        const engine::GameObject* go = floor->gameObject.Get();
        if (!go || go->GetName() != floorName) continue;
        floor->SetActive(bShow);
        found = true;
    }
    return found;
}

// A FloorHeight of 3 puts the floor at local y 1.5.
void OVVoxelTerrain::RefreshFloorLayer() {
    SortFloors();
    for (const auto& floor : m_floors)
        if (engine::GameObject* go = floor->gameObject.Get())
            go->GetTransform()->SetLocalPosition({0, static_cast<float>(floor->FloorHeight()) * 0.5f, 0});
}

// ---- floors from authored records -----------------------------------------------------------

void OVVoxelTerrain::LoadTerrainData(std::shared_ptr<const OVVoxelTerrainData> terrainData) {
    if (!terrainData) return;
    curTerrainData = std::move(terrainData);
    // Read through the member, since the parameter is empty after the move. A record without a
    // terrain part leaves the node's earlier record in place, and the snap still runs.
    if (curTerrainData->terrainData) serialData = curTerrainData->terrainData;
    AdjustSelf();
}

void OVVoxelTerrain::LoadFloorFile(const std::string& name) {
    OVVoxelImport::LoadRecordFile(*this, name, "floor", &OVVoxelImport::ReadFloorData,
                                  &OVVoxelTerrain::ImportFloorData);
}

bool OVVoxelTerrain::ImportFloorData(const OVVoxelFloorData& floorData) {
    engine::GameObject* terrainObj = gameObject.Get();
    if (!terrainObj) {
        OVGame::ErrorInfo("ImportFloorData {0}", floorData.floorName);
        return false;
    }
    engine::GameObject* go = engine::GameObject::Create(floorData.floorName, terrainObj);
    go->GetTransform()->SetLocalScale({1, 1, 1});
    // The cast gives null both when no node was made and when the node is of another class, so one
    // check covers both.
    auto floor = std::dynamic_pointer_cast<OVVoxelFloor>(CreateVoxelInst(go, floorData.floorData));
    if (!floor) {
        OVGame::ErrorInfo("ImportFloorData {0}", floorData.floorName);
        return false;
    }
    floor->InitVoxel();
    floor->AdjustSelf();
    // Equal heights after the floors already there.
    m_floors.insert(std::upper_bound(m_floors.begin(), m_floors.end(), floor, Lower), floor);
    for (const OVVoxelChunkData& chunk : floorData.chunkDatas) floor->ImportChunkData(chunk);
    return true;
}
