/*
 * Gives the voxel code one shared set of numbers and holds no changing state. The keep-lists are
 * vectors of VoxelVarType values, but their definitions spell them as plain integers, so the
 * compiler doesn't tie the two together. The floor masks are single bits, made to be combined in
 * one integer.
 */
#pragma once
// Constants and enumerations of the voxel world: the cell size, the floor map's cell mask bits,
// the attribute keys of node records, the node class types, the design types, the animation
// types and the keep-lists of the attributes each class keeps when its record is compacted.

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

class OVVoxelDefine {
public:
    // Renumbering a key silently changes what the keep-lists select, because they repeat these
    // values as literals: 13 in VARS_CHUNK means DESIGN_ID only as long as DESIGN_ID stays 13.
    enum VoxelVarType : std::int32_t {
        LOCAL_POS_X = 0,
        LOCAL_POS_Y = 1,
        LOCAL_HEIGHT = 2,
        WORLD_POS_X = 3,
        WORLD_POS_Y = 4,
        GROUND_HEIGHT = 5,
        SIZE_X = 6,
        SIZE_Y = 7,
        SIZE_HEIGHT = 8,
        FACE_DIRECTION = 9,
        DEFAULT_DEACTIVE = 10,
        FLOOR_HEIGHT = 11,
        DESIGN_TYPE = 12,
        DESIGN_ID = 13,
        ANIMATION_ENTER = 14,
        ANIMATION_LEAVE = 15,
        ANIMATION_ENTER_CONFIG = 16,
        ANIMATION_LEAVE_CONFIG = 17,
        DEFAULT_LEAVE = 18,
        VIEW_AUTO_WORK = 19,
        PREFAB_NAME = 20,
        ANIMATION_ENTER_DELAY = 21,
        ANIMATION_LEAVE_DELAY = 22,
        VIEW_AUTO_ENTER_DIST = 23,
        VIEW_AUTO_LEAVE_DIST = 24,
        CHANNEL_DEF_OPEN = 25,
        CHANNEL_FUNCTION = 26,
        CARRIER_DEF_OPEN = 27,
        CARRIER_SCHEDULE = 28,
        EDIT_ID = 29,
        EFFECTID_ENTER = 30,
        EFFECTID_LEAVE = 31,
        EFFECTID_MATERIAL = 32,
        CHANNEL_ISBRIDGE = 33,
        CHANNEL_OPEN_ANIM = 34,
        CHANNEL_CLOSE_ANIM = 35,
        SETRENDER_WITH_CHILDREN = 36,
        BLOCK_FACE_WORK = 37,
        CARRIER_XZMOVE = 38,
        EDIT_LENGTH = 39,
        EDIT_WIDTH = 40,
        EDIT_STARTPOS_X = 41,
        EDIT_STARTPOS_Y = 42,
        DANGEROUS_AREA = 43,
    };

    // Unscoped, so its NONE lands directly in OVVoxelDefine. VoxelAnimationType has a NONE too and
    // must stay an enum class, or the two names would collide.
    enum VoxelClassType : std::int32_t {
        NONE = 0,
        BLOCK = 1,
        BLOCKMODEL = 2,
        MESHMODEL = 3,
        CHUNK = 4,
        FLOOR = 5,
        TERRAIN = 6,
        OBJECT = 7,
    };

    enum class VoxelDesignType : std::int32_t {
        NOTHING = 0,
        CARRIER = 1,
        CARRIER_DOCK = 2,
        CHANNEL = 3,
        MOVEABLE = 4,
        HIDEBYACTOR = 5,
        UNUSED4 = 6,
        LADDER = 7,
        NAVOBSTACLE = 8,
    };

    enum class VoxelAnimationType : std::int32_t {
        NONE = 0,
        FILE_CONFIG = 1,
        FALLING_IN = 2,
        FALLING_OUT = 3,
        RISING_IN = 4,
        ANIMATOR_CONFIG = 5,
    };

    // BlockHalfSize and BlockVec repeat this size as literals instead of deriving from it, so all
    // three have to change together.
    static constexpr float BlockSize = 0.5f;
    static constexpr float BlockHalfSize = 0.25f;
    static constexpr float MaxReachableHeight = 1.225f;
    static constexpr std::int32_t BlockAutoEnterExtend = 8;
    static inline const engine::Vector3 BlockVec{0.5f, 0.5f, 0.5f};

    // Zero is the absence of bits and can't be found with a bitwise and; compare with it instead.
    // The others add up: a cell that is walkable and a ladder holds 1 + 4 = 5.
    static constexpr std::int32_t VOXEL_MASK_NONE = 0;
    static constexpr std::int32_t VOXEL_MASK_WALKABLE = 1;
    static constexpr std::int32_t VOXEL_MASK_SLOPE = 2;
    static constexpr std::int32_t VOXEL_MASK_LADDER = 4;
    static constexpr std::int32_t VOXEL_MASK_CHANNEL = 8;
    static constexpr std::int32_t VOXEL_MASK_DANGER = 16;
    static constexpr std::int32_t VOXEL_MASK_PLAYERWALKABLE = 32;
    static constexpr std::int32_t VOXEL_MASK_WATER = 64;
    static constexpr std::int32_t VOXEL_MASK_WALL = 128;
    static constexpr std::int32_t VOXEL_MASK_ONEWAYSLOPE = 256;
    static constexpr std::int32_t VOXEL_MASK_EDIT = 512;

    // The attributes an authored node of each class keeps when compacted.
    static const std::vector<std::int32_t> VARS_DESIGN_CHANNEL;
    static const std::vector<std::int32_t> VARS_DESIGN_CARRIER;
    static const std::vector<std::int32_t> VARS_OBJECT;
    static const std::vector<std::int32_t> VARS_CHUNK;
    static const std::vector<std::int32_t> VARS_FLOOR;
    static const std::vector<std::int32_t> VARS_TERRAIN;
};
