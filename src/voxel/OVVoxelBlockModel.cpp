/*
 * Gathers the block nodes below a model and passes enter, leave and release on to them in list
 * order. InitVoxel fills m_blocks, and those passes work on that list alone. The authoring
 * operations gather anew and leave m_blocks as it was: AdjustBlocks snaps the blocks to their
 * grid, AdjustSize centres them and derives the model's size.
 */
#include "voxel/OVVoxelBlockModel.h"

#include <cmath>
#include <limits>

void OVVoxelBlockModel::InitVoxel() {
    OVVoxelObject::InitVoxel();
    for (auto& block : m_blocks)
        if (block) block->Release();
    m_blocks = GetVoxelsInChildren<OVVoxelBlock>();
    const bool leave = DefaultLeave();
    for (auto& block : m_blocks) {
        // Set before InitVoxel, so that the block's own set-up already finds the model's leave
        // state in its record.
        block->SetDefaultLeave(leave);
        block->InitVoxel();
    }
}

bool OVVoxelBlockModel::IsFaceWork() const {
    engine::GameObject* go = gameObject.Get();
    return go && go->GetTransform()->childCount() == 1 && BlockFaceWork();
}

void OVVoxelBlockModel::OnAdjustSelf() {
    engine::Transform* model = ModelNode();
    if (!IsFaceWork() || !model) return;
    // Half the size rounded up to even, less 0.5, and at least 0.5: sizes 1 and 2 give 0.5, sizes
    // 3 and 4 give 1.5. An even size that grows gets one cell more, so 4 gives 2.5.
    auto offset = [](std::int32_t size, bool grows) {
        const std::int32_t even = size % 2 == 0 ? size : size + 1;
        float f = even < 4 ? 0.5f : static_cast<float>(even / 2) - 0.5f;
        if (size % 2 == 0 && grows) f += 1.0f;
        return f;
    };
    const std::int32_t face = FaceDirection();
    const float fx = offset(SizeX(), face == X_WEST);
    const float fy = offset(SizeY(), face == Y_SOUTH);
    model->SetLocalPosition({fx * 0.5f, 0.25f, fy * 0.5f});
}

void OVVoxelBlockModel::OnEnter(bool play, bool effect) {
    for (auto& block : m_blocks) block->DoEnter(play, effect);
}

void OVVoxelBlockModel::OnLeave(bool play, bool effect) {
    for (auto& block : m_blocks) block->DoLeave(play, effect);
}

void OVVoxelBlockModel::Release() {
    for (auto& block : m_blocks) block->Release();
    OVVoxelObject::Release();
}

void OVVoxelBlockModel::AdjustBlocks() {
    for (auto& block : GetVoxelsInChildren<OVVoxelBlock>()) {
        block->AdjustLocalPos();
        block->AdjustSelf();
    }
}

void OVVoxelBlockModel::AdjustSize() {
    auto blocks = GetVoxelsInChildren<OVVoxelBlock>();
    if (blocks.empty()) {
        SetSizeHeight(0);
        SetSizeY(0);
        SetSizeX(0);
        return;
    }
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minY = minX, maxY = maxX, maxH = maxX;
    for (auto& b : blocks) {
        minX = std::min(minX, b->LocalPosX());
        maxX = std::max(maxX, b->LocalPosX());
        minY = std::min(minY, b->LocalPosY());
        maxY = std::max(maxY, b->LocalPosY());
        maxH = std::max(maxH, b->LocalPosHeight());
    }
    SetSizeX(static_cast<std::int32_t>(std::ceil(maxX - minX)) + 1);
    SetSizeY(static_cast<std::int32_t>(std::ceil(maxY - minY)) + 1);
    // An even size has no middle cell, so the extra 1 moves the centre down by half a cell.
    // Positions 0 to 3 give size 4 and dx 1, ending at -1 to 2; positions 0 to 2 give size 3 and
    // dx 1, ending at -1 to 1.
    const float ex = SizeX() % 2 == 0 ? 1.0f : 0.0f;
    const float ey = SizeY() % 2 == 0 ? 1.0f : 0.0f;
    const float dx = std::ceil((maxX - (maxX - minX + ex) / 2.0f) * 2.0f) / 2.0f;
    const float dy = std::ceil((maxY - (maxY - minY + ey) / 2.0f) * 2.0f) / 2.0f;
    for (auto& b : blocks) {
        b->SetLocalPosX(b->LocalPosX() - dx);
        b->SetLocalPosY(b->LocalPosY() - dy);
        b->AdjustSelf();
    }
    SetSizeHeight(static_cast<std::int32_t>(std::ceil(maxH)) + 1);
}
