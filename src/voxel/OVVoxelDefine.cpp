/*
 * Fills the keep-lists declared in the header with raw VoxelVarType numbers, for instance 25 for
 * CHANNEL_DEF_OPEN; the numbers aren't in ascending order everywhere, and the terrain list is
 * empty.
 */
#include "voxel/OVVoxelDefine.h"

const std::vector<std::int32_t> OVVoxelDefine::VARS_DESIGN_CHANNEL = {25, 26, 33, 34, 35};
const std::vector<std::int32_t> OVVoxelDefine::VARS_DESIGN_CARRIER = {27, 28, 38};
const std::vector<std::int32_t> OVVoxelDefine::VARS_OBJECT = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 12, 20, 14, 16, 21, 15, 17, 22, 30, 31, 32, 18, 36, 19, 23, 24, 37, 29, 43};
const std::vector<std::int32_t> OVVoxelDefine::VARS_CHUNK = {3, 4, 6, 7, 8, 13, 10, 18, 36};
const std::vector<std::int32_t> OVVoxelDefine::VARS_FLOOR = {6, 7, 8, 11, 39, 40, 41, 42};
const std::vector<std::int32_t> OVVoxelDefine::VARS_TERRAIN = {};
