#pragma once
// The terrain node: the root of a level's voxel world. It holds a node for each floor below it,
// in floor-height order, and the one floor that is current. A floor change shows the named floor
// alone, initialises it anew (its chunks made again from the scene, its edit areas and plot
// effects hidden again) and starts its map load, also when that floor is already current.
//
// The current floor is a node (chunks, objects, edit areas) and a map (the cell queries, open
// states, edit-area boxes), the map asking the node about channels and moving objects. The map is
// made anew at every change, so a map load still pending for an earlier visit finds its map gone
// and is ignored. A terrain without an object (a test's or a tool's) may have a map current with
// no node behind it.
//
// Floors can also be built from authored records instead of the scene (the import operations,
// an authoring path), and the terrain's own record replaced by a terrain record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "voxel/OVVoxelBase.h"
#include "voxel/OVVoxelFloor.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelImportData.h"

class OVVoxelTerrain : public OVVoxelBase {
public:
    static constexpr std::int32_t ClassType = OVVoxelDefine::TERRAIN;

    // The current floor as the cell queries see it, or none before the first change.
    std::shared_ptr<OVVoxelFloorMap> curFloor;
    // The current floor's node, one of m_floors.
    std::shared_ptr<OVVoxelFloor> curFloorNode;
    std::shared_ptr<const OVVoxelTerrainData> curTerrainData;
    // By ascending FloorHeight, equal heights in scene order.
    std::vector<std::shared_ptr<OVVoxelFloor>> m_floors;

    std::int32_t GetClassType() const override { return ClassType; }
    // The floors gathered, none current, every floor hidden. Without the node base's
    // initialisation: the terrain itself neither animates nor changes what it shows.
    void InitVoxel() override;
    // Every floor (with its chunks), then the node.
    void Release() override;

    // The first floor whose object bears the name is shown, initialised, made current and its
    // map load started; every other floor is hidden. No match: every floor hidden, the current
    // floor kept, false.
    bool ChangeFloor(const std::string& floorName);
    // Shows or hides the floors of that name, nothing else; false when none bears it.
    bool SetFloorShow(const std::string& floorName, bool bShow);
    // The floor nodes of the terrain's subtree (active objects, the object before its children),
    // sorted; the nodes of an earlier gathering are released.
    void GenObjects();
    // Below zero, zero or above zero as a's FloorHeight is below, equal to or above b's.
    static int SortFloor(const std::shared_ptr<OVVoxelFloor>& a, const std::shared_ptr<OVVoxelFloor>& b);
    // Each floor put at (0, FloorHeight x 0.5, 0) under the terrain. The list is sorted again (a
    // height may have been edited) rather than gathered again: a gathering finds active floors
    // only, and all but the current one are hidden.
    void RefreshFloorLayer();

    // --- Floors from authored records ---
    // The record kept, the terrain's node record replaced by its terrain record (when it has
    // one), the object snapped. Its floors are not built here.
    void LoadTerrainData(std::shared_ptr<const OVVoxelTerrainData> terrainData);
    // "voxel/{0}.bundle": a text asset holding a floor record, imported under the terrain.
    void LoadFloorFile(const std::string& name);
    // A scene object named after the floor under the terrain (local scale 1), a floor node from
    // its record initialised and snapped, joining the floors by height, then each chunk record.
    // False, with "ImportFloorData " and the name reported, without a terrain object or when the
    // record makes no floor (the partly built object stays).
    bool ImportFloorData(const OVVoxelFloorData& floorData);

private:
    void SortFloors();
};
