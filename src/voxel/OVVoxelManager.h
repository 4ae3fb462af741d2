#pragma once
// The voxel world's singleton: it owns the current terrain and its current floor and answers
// the floor queries on it, adding what moves (dynamically placed objects, carriers). Without a
// terrain or a current floor it answers as a world without a floor: no height, no mask.
//
// The terrain is a node (OVVoxelTerrain) holding its floors by height; the current floor is a
// node (its chunks, their objects, the edit areas and farmland effects) and a map (the cell
// queries), the map asking the node about channels and moving objects. Each frame the current
// floor lets chunks bring objects in and out around the local player, updates them and runs the
// break requests that are due.
//
// The two queries that cast rays (the height over dynamic objects and moving carriers, and the
// danger test) go through `RaySeam`; the physics world answers them (`PhysicsRays`), tests may
// put their own in its place, and without a seam no ray hits anything.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EventHandler.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/render/Vector2.h"
#include "engine/scene/GameObject.h"
#include "voxel/OVVoxelFloor.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelTerrain.h"

class OVVoxelManager {
public:
    static constexpr std::int32_t VOXEL_MASK_WALKABLE = OVVoxelFloorMap::VOXEL_MASK_WALKABLE;
    // Layer 9, the dynamically placed voxel objects: the only layer the manager's rays test.
    static constexpr int VoxelDynamicLayerMask = 512;

    enum class ERangeType : std::int32_t { Circle = 1, Rect = 2 };
    // One timed break request: due when game time - start exceeds hitpoint.
    struct BreakInfo {
        float start = 0;
        std::int32_t type = 0;
        float x = 0, z = 0, dirX = 0, dirZ = 0, hitpoint = 0, cd = 0, param1 = 0, param2 = 0, param3 = 0;
    };
    // The debug grid: a line per half cell with a height, coloured by walkability.
    static bool DebugShow;
    static engine::Vector3 DebugVec;

    // What the floor fixtures and benches build a bare terrain by, a map made current by hand.
    using Terrain = OVVoxelTerrain;

    // Rays straight down against the colliders of a layer mask.
    class RaySeam {
    public:
        virtual ~RaySeam() = default;
        // The y of the nearest hit of a ray from origin downward over length; none without a hit.
        virtual std::optional<float> RaycastDown(const engine::Vector3& origin, float length, int layerMask) = 0;
        // Over every hit of such a ray, nearest first: the first whose object (or, when it has
        // none, its parent) carries the serial data of a plain voxel object decides, answering
        // whether its dangerous-area number is 1; none when no hit decides.
        virtual std::optional<bool> FirstObjectDanger(const engine::Vector3& origin, float length, int layerMask) = 0;
    };

    // The physics world's answers (the default seam): downward rays against the colliders of the
    // mask, the mirror brought up to date before each ray so colliders moved this frame count.
    class PhysicsRays final : public RaySeam {
    public:
        std::optional<float> RaycastDown(const engine::Vector3& origin, float length, int layerMask) override;
        std::optional<bool> FirstObjectDanger(const engine::Vector3& origin, float length, int layerMask) override;
    };

    // Defined here: the actors' frame asks for it a dozen times each.
    static OVVoxelManager& Instance() {
        static OVVoxelManager s_instance;
        return s_instance;
    }
    // Subscribes to the game events (terrain release, flag grid rebuild).
    void Init();
    void Update();
    void OnEvent(const EventData& eventData);
    // After a scene load: the last root of the active scene whose lower-case name holds
    // "terrain" and whose node is a terrain (class 6) becomes the terrain, initialised: its floors
    // all hidden and none current. Without one nothing changes.
    void InitMap();
    // The terrain's floor change (OVVoxelTerrain::ChangeFloor), the danger cache reset first.
    // False without a terrain.
    bool ChangeFloor(const std::string& floorName);
    bool SetFloorShow(const std::string& floorName, bool bShow);
    // --- Edit areas of the current floor (the children of its "edit_area") ---
    // Shows or hides a known area of the current floor; showing makes it the current area, hiding
    // any area leaves none current. Nothing without a current floor, for an empty or unknown name.
    void SetEditAreaActive(const std::string& areaName, bool active);
    void ShowEditArea(const std::string& areaName) { SetEditAreaActive(areaName, true); }
    void HideEditArea(const std::string& areaName) { SetEditAreaActive(areaName, false); }
    // The world box of an area's renderer; all zero without a current floor, for an empty or
    // unknown name and for an area without a renderer.
    engine::Bounds getEditAreaRange(const std::string& areaName) const;
    // The box of the area shown last (all zero while none is shown).
    engine::Bounds getCurEditAreaRange() const;
    void SetFarmlandEffectActive(std::int32_t index, bool active);

    // --- Breaks and area queries on the current floor ---
    void AddBreakVoxels(std::int32_t type, float x, float z, float dirX, float dirZ, float hitpoint, float cd,
                        float param1, float param2, float param3);
    const std::vector<BreakInfo>& BreakInfos() const { return m_BreakInfos; }
    // type 1: a circle sector (param1 range, param2 half opening in radians); type 2: a rectangle
    // (param1 width, param2 length in cells, param3 opening in degrees); else nothing. Active
    // objects of active chunks, tested at their world x and z.
    std::vector<std::shared_ptr<OVVoxelBase>> GetVoxelByArea(std::int32_t type, float x, float z, float dirX,
                                                             float dirZ, float param1, float param2,
                                                             float param3) const;
    std::vector<std::shared_ptr<OVVoxelBase>> GetVoxelByCirle(float x, float z, float dirX, float dirZ, float range,
                                                              float angle) const;
    std::vector<std::shared_ptr<OVVoxelBase>> GetVoxelByRect(float x, float z, float dirX, float dirZ, float width,
                                                             float length, float angle) const;
    static bool IsPointInCircularSector(float cx, float cy, float ux, float uy, float r, float theta, float px,
                                        float py);
    static bool IsIntersectPointSquare(const engine::Vector2& O, const engine::Vector2& A, const engine::Vector2& B,
                                       const engine::Vector2& C, const engine::Vector2& D);

    // --- Lookups on the current floor (null without a terrain or a current floor) ---
    OVVoxelFloor* curFloorNode() const { return curTerrain ? curTerrain->curFloorNode.get() : nullptr; }
    std::shared_ptr<OVVoxelBase> GetVoxelByDesignID(std::int32_t designID) const;
    std::shared_ptr<OVVoxelChunk> GetVoxelChunkByName(const std::string& name) const;
    std::shared_ptr<OVVoxelObject> GetVoxelByMapPos(float x, float y) const;
    std::shared_ptr<OVVoxelObject> GetDynamicVoxel(float posX, float posZ) const;

    std::shared_ptr<OVVoxelTerrain> curTerrain;
    // The current terrain's current floor, or null.
    OVVoxelFloorMap* curFloor() const { return curTerrain ? curTerrain->curFloor.get() : nullptr; }
    // Whether a floor with its map is current.
    bool HasFloorMap() const {
        const OVVoxelFloorMap* f = curFloor();
        return f && f->HasMapTables();
    }

    // --- Map queries on the current floor ---
    // The floor height, or over a dynamic object or a moving carrier the ray's hit (never below
    // the map's height); false with height 0 without a floor or height.
    bool GetHeightByPos(float posX, float posZ, float& height) const;
    std::int32_t GetMapMaskByPos(float x, float z) const;
    bool IsInsideMap(float posX, float posZ) const;
    // The placed object of that design type covering (x, y = world z) on the current floor (a
    // ladder only on a ladder cell); none without a floor.
    std::shared_ptr<OVVoxelObject> GetVoxelByDesignType(float x, float y, std::int32_t designType) const;
    void GetVailedPos(float& rx, float& rz) const;
    bool IsOnDynamic(float posX, float posZ) const;
    bool IsOnMoveCarrier(float posX, float posZ) const;
    bool IsOnCarrier(float posX, float posZ) const;
    bool IsCarrierPosition(float x, float z) const;
    bool IsUnderMoveCarrier(const engine::Vector3& pos) const;
    // Cached for the last position asked (exact equality) until ResetLastCheckDangerous.
    bool IsInDangeroutArea(float posX, float posZ);
    void ResetLastCheckDangerous();
    engine::Vector3 GetVoxelCenterPosByMapPos(std::int32_t mapX, std::int32_t mapY) const;

    // The lower corners of the cells a segment crosses, each once, into the one shared list
    // (the same list every call; read it before the next call). A segment out of range (below)
    // gives an empty list and an error line.
    static const std::vector<engine::Vector2>& GetPosByLine(float startX, float startY, float endX, float endY);
    // Whether the line walk takes the segment: finite coordinates within +-1,000,000 spanning at
    // most 4096 cells on each axis. A walk over the cells of a refused segment has no cells to
    // check, so a caller must not read its empty list as a free way.
    static bool IsLineInRange(float startX, float startY, float endX, float endY);

    void SetRaySeam(std::shared_ptr<RaySeam> rays) { m_Rays = std::move(rays); }

    // --- Floor object states on the current floor ---
    // Each switch finds its object by design id on the current floor (an object of the design
    // type named) and changes it; then the floor map's recorded state, only where the map holds
    // the id with another value (the maps never grow). A recorded channel that changes makes
    // every actor re-check the channel it stands on. Without a floor, object or record each does
    // what it can of that and nothing else.
    void ChannelSetOpen(std::int32_t id, bool open);
    void ChannelPlayOpen(std::int32_t id, bool open);
    // Every recorded channel whose object exists back at its ChannelDefOpen (the others dropped
    // from the record, so they read open); actors are not told.
    void ChannelReset();
    // Every recorded channel closed, its object (where one exists) at once; actors are not told.
    void ChannelSetOff();
    // The recorded state; true without a floor or a record of the id.
    bool IsChannelOpen(std::int32_t id) const;
    void LadderSetOpen(std::int32_t id, bool open);
    void LadderSetOff();
    void CarrierSetOpen(std::int32_t id, bool open);
    // The carrier's clip at fTime seconds; nothing recorded.
    void CarrierSetTime(std::int32_t id, float fTime);
    // Marks any object dangerous or safe, and forgets the last danger answer.
    void DangerousAreaSetOpen(std::int32_t id, bool open);
    // The MOVEABLE object nearest (3-D) to the local player and strictly nearer than maxRange,
    // the first found on equal distances; none without a floor, a local player or such an object.
    std::shared_ptr<OVVoxelObject> GetNearestMoveable(float maxRange) const;
    // The object of that design id on the current floor when it is a placed object of the design
    // type (any type for -1); else none.
    std::shared_ptr<OVVoxelObject> GetObjectOfDesign(std::int32_t id, std::int32_t designType) const;
    // The y of the nearest hit of a ray down the current floor's height at (x, z) on the moving
    // layer (from half the floor's height above it, over its height); none without a floor or hit.
    std::optional<float> RaycastDynamicDown(float x, float z) const;

    engine::Vector2 m_LastCheckDangerousPos{-1, -1};
    bool m_LastCheckDangerousResult = false;
    static std::vector<engine::Vector2> m_ListPosByLine;

private:
    void ReleaseTerrain();
    void RunDueBreaks();
    void DrawDebugGrid(const OVVoxelFloorMap& floor) const;
    engine::Vector3 RayOrigin(const OVVoxelFloorMap& floor, float x, float z, float& length) const;

    std::shared_ptr<RaySeam> m_Rays = std::make_shared<PhysicsRays>();
    std::vector<BreakInfo> m_BreakInfos;
    engine::MulticastDelegate<const EventData&>::Handler m_OnEvent;
};
