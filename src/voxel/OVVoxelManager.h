#pragma once
// The grid layer over the levels.
// Holds the entry points the boot, the main loop and the terrain queries call. Until the
// floors are built it answers as a world without a floor: no height, no mask, nothing inside.
// A floor seam lets another floor answer in the meantime (the tests install one).

#include <cstdint>
#include <memory>

class OVVoxelManager {
public:
    // What the current floor answers: heights and cell masks per half-unit cell.
    class FloorSeam {
    public:
        virtual ~FloorSeam() = default;
        // False (height untouched) outside the floor or where no height is known.
        virtual bool GetHeightByPos(float x, float z, float& height) const = 0;
        // The cell's mask bits, 0 outside.
        virtual std::int32_t GetMapMaskByPos(float x, float z) const = 0;
        virtual bool IsInsideMap(float x, float z) const = 0;
    };

    static constexpr std::int32_t VOXEL_MASK_WALKABLE = 1;

    static OVVoxelManager& Instance();
    void Init();
    void Update();

    // Whether a floor with its map is current.
    bool HasFloorMap() const { return m_Floor != nullptr; }
    // The floor height at (x, z); false with height 0 without a floor or height.
    bool GetHeightByPos(float posX, float posZ, float& height) const;
    std::int32_t GetMapMaskByPos(float x, float z) const;
    bool IsInsideMap(float x, float z) const;
    // Moving platforms come with the voxel layer's own work: none yet.
    bool IsCarrierPosition(float, float) const { return false; }

    // Installs (or, with null, removes) the floor that answers.
    void SetFloorSeam(std::shared_ptr<const FloorSeam> floor) { m_Floor = std::move(floor); }

private:
    std::shared_ptr<const FloorSeam> m_Floor;
};
