#include "scene/OVSceneManager.h"

#include "voxel/OVVoxelManager.h"

OVSceneManager& OVSceneManager::Instance() {
    static OVSceneManager s_instance;
    return s_instance;
}

void OVSceneManager::Init() { }
void OVSceneManager::Update() { }

bool OVSceneManager::IsFloorLoaded() const { return !IsSceneLoading() && OVVoxelManager::Instance().HasFloorMap(); }

float OVSceneManager::GetTerrainY(float x, float z) const {
    float h = 0;
    if (!IsFloorLoaded() || !OVVoxelManager::Instance().GetHeightByPos(x, z, h)) return NoHeight;
    return h;
}

std::int32_t OVSceneManager::GetMapMaskByMapPos(float x, float z) const {
    return IsFloorLoaded() ? OVVoxelManager::Instance().GetMapMaskByPos(x, z) : 0;
}

bool OVSceneManager::IsWalkablePosition(float x, float z) const {
    if (!IsFloorLoaded()) return false;
    const OVVoxelManager& voxel = OVVoxelManager::Instance();
    if (voxel.IsCarrierPosition(x, z)) return true;
    const OVVoxelFloorMap* floor = voxel.curFloor();
    return floor && floor->GetMapWalkableByPos(x, z);
}

bool OVSceneManager::IsValidJumpEndPos(const engine::Vector3& pos) const {
    if (OVVoxelManager::Instance().IsUnderMoveCarrier(pos)) return false;
    return IsWalkablePosition(pos.x, pos.z);
}

bool OVSceneManager::IsInsideMap(float x, float z) const { return IsFloorLoaded() && OVVoxelManager::Instance().IsInsideMap(x, z); }
