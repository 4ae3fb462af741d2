#pragma once
// A small piece of a block model, snapped to a half-cell grid relative to its parent.

#include "voxel/OVVoxelObject.h"

class OVVoxelBlock : public OVVoxelObject {
public:
    static constexpr std::int32_t ClassType = OVVoxelDefine::BLOCK;
    std::int32_t GetClassType() const override { return ClassType; }

    void OnAdjustSelf() override;
    // The block's own world position.
    engine::Vector3 GetEffectPos() const override;
    // Authoring: the record from the local position, on a grid of a quarter world unit.
    void AdjustLocalPos();
};
