#include "voxel/OVVoxelManager.h"

OVVoxelManager& OVVoxelManager::Instance() {
    static OVVoxelManager s_instance;
    return s_instance;
}

void OVVoxelManager::Init() { }
void OVVoxelManager::Update() { }

bool OVVoxelManager::GetHeightByPos(float posX, float posZ, float& height) const {
    height = 0;
    if (!m_Floor) return false;
    float h = 0;
    if (!m_Floor->GetHeightByPos(posX, posZ, h)) return false;
    height = h;
    return true;
}

std::int32_t OVVoxelManager::GetMapMaskByPos(float x, float z) const { return m_Floor ? m_Floor->GetMapMaskByPos(x, z) : 0; }

bool OVVoxelManager::IsInsideMap(float x, float z) const { return m_Floor && m_Floor->IsInsideMap(x, z); }
