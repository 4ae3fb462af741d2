/*
 * Carries a block's placement between its record, in cells, and its transform, in world units; the
 * record's height is the transform's y and its Y is the z.
 */
#include "voxel/OVVoxelBlock.h"

#include "script/OVNumberConvert.h"

void OVVoxelBlock::OnAdjustSelf() {
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    go->GetTransform()->SetLocalPosition({LocalPosX() * OVVoxelDefine::BlockSize,
                                          LocalPosHeight() * OVVoxelDefine::BlockSize,
                                          LocalPosY() * OVVoxelDefine::BlockSize});
}

engine::Vector3 OVVoxelBlock::GetEffectPos() const {
    engine::GameObject* go = gameObject.Get();
    return go ? go->GetTransform()->position() : engine::Vector3{};
}

void OVVoxelBlock::AdjustLocalPos() {
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    const engine::Vector3 l = go->GetTransform()->localPosition();
    // Turns world units into cells in steps of 0.5, ties going to the even number: 0.3 gives 1.2,
    // then 1, then 0.5, while 0.375 (1.5) and 0.625 (2.5) both end at 1.
    auto snap = [](float v) {
        return static_cast<float>(OVNumberConvert::RoundHalfEven(static_cast<double>(v) * 4.0) * 0.5);
    };
    SetLocalPosX(snap(l.x));
    SetLocalPosY(snap(l.z));
    SetLocalPosHeight(snap(l.y));
}
