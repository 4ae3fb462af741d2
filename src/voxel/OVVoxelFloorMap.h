#pragma once
// One floor's cell map and the cell queries on it: 0.5 x 0.5 world-unit cells, each with a mask
// of behaviour bits and a surface height, loaded from the floor's data asset
// ("voxel/mapdata_{0}.bundle", a text asset holding an MS-NRBF stream of the floor map record).
// World x and z become cell coordinates by doubling and truncating toward zero; every table read
// goes through one clamped index, so a cell outside the map reads the nearest edge cell.
//
// This is the floor as the map queries see it. The floor node (OVVoxelFloor: its chunks made
// from the scene, edit-area objects, farmland effects) stands beside it; what the queries need of
// the chunks comes through `Objects`, which the terrain's floor change installs (or a test).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"
#include "voxel/OVVoxelFloorMapData.h"

class OVVoxelObject;

class OVVoxelFloorMap {
public:
    // Cell mask bits.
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

    // A node's cell rectangle: [WorldX, WorldX + SizeX) x [WorldY, WorldY + SizeY).
    struct Footprint {
        std::int32_t WorldX = 0, WorldY = 0, SizeX = 0, SizeY = 0;
    };

    // What the floor's chunks answer for the map queries.
    class Objects {
    public:
        virtual ~Objects() = default;
        // The channel function of the CHANNEL object over the world point (x, z) (what a closed
        // one tells the scripts); 0 where the chunks do not say.
        virtual std::int32_t GetChannelFunction(float x, float z) const {
            (void)x;
            (void)z;
            return 0;
        }
        // The design id of the first CHANNEL object, in chunk order, whose footprint holds the
        // world point (x, z); none when no channel object is there.
        virtual std::optional<std::int32_t> GetChannelDesignID(float x, float z) const = 0;
        // The cell rectangles of the dynamically placed objects of the floor's dynamic chunks.
        virtual void GetDynamicFootprints(std::vector<Footprint>& out) const = 0;
        // Movable objects an actor lifts: the MOVEABLE object of that design id deactivated
        // (false when the floor has none); put back, activated and moved to the whole-number
        // cell (x, z), answering whether the move was made. Floors without movable objects
        // refuse both.
        virtual bool RaiseMoveable(std::int32_t /*designId*/) const { return false; }
        virtual bool PutDownMoveable(std::int32_t /*designId*/, std::int32_t /*x*/, std::int32_t /*z*/) const {
            return false;
        }
        // The first placed object of that design type, in chunk order, whose footprint holds the
        // world point (x, z); none by default.
        virtual std::shared_ptr<OVVoxelObject> GetVoxelByDesignType(float x, float z, std::int32_t designType) const {
            (void)x, (void)z, (void)designType;
            return nullptr;
        }
    };

    OVVoxelFloorMap();
    virtual ~OVVoxelFloorMap();
    OVVoxelFloorMap(const OVVoxelFloorMap&) = delete;
    OVVoxelFloorMap& operator=(const OVVoxelFloorMap&) = delete;

    // --- Loading ---
    // Forgets the map and asks for "voxel/mapdata_{0}.bundle" with OnLoadFloorMap as callback.
    void LoadFloorMapFile(const std::string& resourceFileName);
    // The load callback. With an object: its bytes are read as the floor map and imported, then
    // Voxel_FloorDynamicFlag is posted. With or without one: "OVSceneManager.onFloorLoadFinish"
    // is called and Floor_LoadFinish posted. Bytes that are no usable floor map (or no text
    // asset) throw out of the callback: no map, no call, no event.
    void OnLoadFloorMap(const AssetObject& obj, const std::string& name, AssetType assetType);
    // Installs a map and fills the open states (the first record of a design id wins). A map
    // that is not usable (see OVVoxelFloorMapData::CheckUsable) is refused with an error line.
    bool ImportFloorMapData(std::shared_ptr<const OVVoxelFloorMapData> floorMapData);
    bool HasMapTables() const { return m_floorMapData != nullptr; }
    const OVVoxelFloorMapData* floorMapData() const { return m_floorMapData.get(); }

    // --- Cell queries (x, y: world x and z unless named map*) ---
    std::int32_t GetRealIndex(std::int32_t mapX, std::int32_t mapY) const;
    std::int32_t GetMapMaskByMapPos(std::int32_t mapX, std::int32_t mapY) const;
    std::int32_t GetMapMaskByPos(float x, float y) const;
    bool GetHeightByPos(float x, float y, float& height) const;
    bool GetMapWalkableByPos(float x, float y) const;
    // The placed object of that design type covering (x, y); a ladder only on a ladder cell.
    std::shared_ptr<OVVoxelObject> GetVoxelByDesignType(float x, float y, std::int32_t designType) const;
    bool GetMapPosIsSafe(float x, float y) const;
    bool IsOnDynamicVoxel(float x, float y) const;
    void CheckDynamicFlagData();
    std::int32_t GetEditAreaMaskByPos(const std::string& editAreaName, std::int32_t posX, std::int32_t posY) const;
    bool IsInEditArea(const std::string& editAreaName, float posX, float posY) const;
    bool IsInsideMap(float x, float y) const;
    void GetVailedPos(float& rx, float& rz) const;
    // The open state of a channel by design id; an id the floor does not know is open.
    bool IsChannelOpen(std::int32_t id) const {
        const auto it = m_channelStates.find(id);
        return it == m_channelStates.end() || it->second;
    }

    // --- Movable objects ---
    // Lifts the MOVEABLE object of that design id; false when the floor has none.
    bool RaiseObject(std::int32_t id) const { return m_Objects && m_Objects->RaiseMoveable(id); }
    // Puts it down on a safe cell only (mask exactly 1 or 65), x and z truncated to whole numbers.
    bool PutDownObject(std::int32_t id, float x, float z) const;

    // --- State ---
    void SetObjects(std::shared_ptr<const Objects> objects) { m_Objects = std::move(objects); }
    const Objects* objects() const { return m_Objects.get(); }
    // The floor's scene object (its world y is the floor's height) and its height in cells.
    engine::Ref<engine::GameObject> gameObject;
    std::int32_t SizeHeight = 0;
    float FloorY() const;

    std::vector<std::uint8_t> m_dynamicFlagData;  // mapSizeX x mapSizeY + 1 entries once built
    std::map<std::int32_t, bool> m_channelStates, m_carrierStates, m_ladderStates;
    std::map<std::string, engine::Bounds> editAreaBoundsDic;
    // The one navigation sample record every height query shares.
    static engine::NavMeshHit m_hit;

private:
    // Cell coordinates of a world point, or none where the height rule's bound test fails
    // (a coordinate equal to the size passes).
    bool MapPos(float x, float y, std::int32_t& mapX, std::int32_t& mapY) const;
    float HeightAt(std::int32_t mapX, std::int32_t mapY) const;

    std::shared_ptr<const OVVoxelFloorMapData> m_floorMapData;
    std::shared_ptr<const Objects> m_Objects;
    // Load callbacks hold it weakly, so a floor gone before its map arrives ignores the load.
    std::shared_ptr<OVVoxelFloorMap*> m_Self;
};
