#pragma once
// An object built of blocks: the blocks enter, leave and are released with it; with a single
// model child and BlockFaceWork its model node follows the facing.

#include <memory>
#include <vector>

#include "voxel/OVVoxelBlock.h"

class OVVoxelBlockModel : public OVVoxelObject {
public:
    static constexpr std::int32_t ClassType = OVVoxelDefine::BLOCKMODEL;
    std::vector<std::shared_ptr<OVVoxelBlock>> m_blocks;

    std::int32_t GetClassType() const override { return ClassType; }
    void InitVoxel() override;
    void OnAdjustSelf() override;
    void OnEnter(bool play, bool effect) override;
    void OnLeave(bool play, bool effect) override;
    void Release() override;
    bool IsFaceWork() const override;

    // Authoring operations.
    void AdjustBlocks();
    void AdjustSize();
};
