#pragma once
// An authoring marker: which cell class an object stands for when the tools generate the floor
// mask or the navigation mesh. Nothing at run time reads it but its own CheckType.

#include <cstdint>

#include "engine/scene/Component.h"

class OVVoxelCheck : public engine::Behaviour {
public:
    enum class OVVoxelCheckType : std::int32_t {
        None = 0,
        Walkable = 1,
        Road = 2,
        Wall = 3,
        Water = 4,
        WalkableObject = 5,
        DynamicTerrain = 6,
    };
    enum class OVVoxelCheckPurpose : std::int32_t { Navigation = 0, GenerateMask = 1 };

    // Navigation-mesh area numbers.
    static constexpr std::int32_t NavMeshWalkable = 0;
    static constexpr std::int32_t NavMeshNotWalkable = 1;
    static constexpr std::int32_t NavMeshRoad = 3;

    static inline bool CheckShowDialog = true;

    OVVoxelCheckType m_CheckType = OVVoxelCheckType::None;
    OVVoxelCheckPurpose m_CheckPurpose = OVVoxelCheckPurpose::GenerateMask;

    OVVoxelCheckType CheckType() const { return m_CheckType; }
    void SetCheckType(OVVoxelCheckType type) { m_CheckType = type; }
};
