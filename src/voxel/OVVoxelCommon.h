#pragma once
// Tests of a floor map cell mask, each true when its bit is set. The one-way slope and edit bits
// have no test of their own.

#include <cstdint>

#include "voxel/OVVoxelDefine.h"

class OVVoxelCommon {
public:
    static bool IsWalkable(std::int32_t mask) { return (mask & OVVoxelDefine::VOXEL_MASK_WALKABLE) != 0; }
    static bool IsSlope(std::int32_t mask) { return (mask & OVVoxelDefine::VOXEL_MASK_SLOPE) != 0; }
    static bool IsLadder(std::int32_t mask) { return (mask & OVVoxelDefine::VOXEL_MASK_LADDER) != 0; }
    static bool IsChannel(std::int32_t mask) { return (mask & OVVoxelDefine::VOXEL_MASK_CHANNEL) != 0; }
    static bool IsDanger(std::int32_t mask) { return (mask & OVVoxelDefine::VOXEL_MASK_DANGER) != 0; }
    static bool IsPlayerWalkable(std::int32_t mask) { return (mask & OVVoxelDefine::VOXEL_MASK_PLAYERWALKABLE) != 0; }
    static bool IsWater(std::int32_t mask) { return (mask & OVVoxelDefine::VOXEL_MASK_WATER) != 0; }
    static bool IsWall(std::int32_t mask) { return (mask & OVVoxelDefine::VOXEL_MASK_WALL) != 0; }
};
