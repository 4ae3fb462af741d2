#pragma once
// An object whose visible model is its first child: that child is what animates.

#include "voxel/OVVoxelObject.h"

class OVVoxelMeshModel : public OVVoxelObject {
public:
    static constexpr std::int32_t ClassType = OVVoxelDefine::MESHMODEL;
    std::int32_t GetClassType() const override { return ClassType; }
    engine::GameObject* animationGameObject() const override;
};
