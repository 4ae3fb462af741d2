#pragma once
// A floor for tests: heights and mask bits per half-unit cell over a rectangle from the origin,
// installed through the voxel manager's floor seam; Install also posts the floor-loaded event,
// as a finished floor load does.

#include <cstdint>
#include <memory>
#include <vector>

#include "voxel/OVVoxelManager.h"

namespace ovtest {

class FakeFloor : public OVVoxelManager::FloorSeam {
public:
    static constexpr float Cell = 0.5f;

    // cellsX by cellsZ cells, every one of height `height` and mask `mask`.
    FakeFloor(int cellsX, int cellsZ, float height = 0, std::int32_t mask = 1);

    void SetCell(int cx, int cz, float height, std::int32_t mask);
    bool GetHeightByPos(float x, float z, float& height) const override;
    std::int32_t GetMapMaskByPos(float x, float z) const override;
    bool IsInsideMap(float x, float z) const override;

    // Makes the floor current and posts Floor_LoadFinish (delivered at the next event update).
    static std::shared_ptr<FakeFloor> Install(std::shared_ptr<FakeFloor> floor);
    static void Remove();

private:
    // -1 outside.
    int IndexOf(float x, float z) const;
    int m_X, m_Z;
    std::vector<float> m_Heights;
    std::vector<std::int32_t> m_Masks;
};

}  // namespace ovtest
