#include "voxel/OVVoxelManager.h"

OVVoxelManager& OVVoxelManager::Instance() {
    static OVVoxelManager s_instance;
    return s_instance;
}

void OVVoxelManager::Init() { }
void OVVoxelManager::Update() { }
