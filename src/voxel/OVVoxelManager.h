#pragma once
// The voxel world's singleton: it owns the current terrain and its current floor and answers
// the floor queries on it, adding what moves (dynamically placed objects, carriers). Without a
// terrain or a current floor it answers as a world without a floor: no height, no mask.
//
// The terrain here is the part the floor queries need (its current floor); finding the terrain
// in a loaded scene and building its floors and chunks come with the scene loading, which sets
// `curTerrain` as the tests do.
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
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/render/Vector2.h"
#include "voxel/OVVoxelFloorMap.h"

class OVVoxelManager {
public:
    static constexpr std::int32_t VOXEL_MASK_WALKABLE = OVVoxelFloorMap::VOXEL_MASK_WALKABLE;
    // Layer 9, the dynamically placed voxel objects: the only layer the manager's rays test.
    static constexpr int VoxelDynamicLayerMask = 512;

    struct Terrain {
        std::shared_ptr<OVVoxelFloorMap> curFloor;
        // The terrain's scene object and its floor objects, by ascending FloorHeight (equal
        // heights in scene order).
        engine::Ref<engine::GameObject> gameObject;
        std::vector<engine::Ref<engine::GameObject>> floors;
        // The current floor's edit areas: the children of its "edit_area" object by name.
        std::map<std::string, engine::Ref<engine::GameObject>> editAreas;
        std::string curEditArea;
    };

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

    static OVVoxelManager& Instance();
    // Subscribes to the game events (terrain release, flag grid rebuild).
    void Init();
    void Update();
    void OnEvent(const EventData& eventData);
    // After a scene load: the last root of the active scene whose lower-case name holds
    // "terrain" and whose node is a terrain (class 6) becomes the terrain, its floors (nodes of
    // class 5 below it) all hidden and none current. Without one nothing changes.
    void InitMap();
    // Shows the floor whose object bears the name (hiding the others), makes it current anew and
    // starts its map load; also for the floor already current. No match: every floor hidden,
    // the current floor kept, false. False without a terrain.
    bool ChangeFloor(const std::string& floorName);
    bool SetFloorShow(const std::string& floorName, bool bShow);
    // Shows an edit area of the current floor and makes it the current one; hides one.
    void ShowEditArea(const std::string& areaName);
    void HideEditArea(const std::string& areaName);

    std::shared_ptr<Terrain> curTerrain;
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
    void GetVailedPos(float& rx, float& rz) const;
    bool IsOnDynamic(float posX, float posZ) const;
    bool IsOnMoveCarrier(float posX, float posZ) const;
    bool IsOnCarrier(float posX, float posZ) const;
    bool IsCarrierPosition(float x, float z) const;
    bool IsUnderMoveCarrier(const engine::Vector3& pos) const;
    // The current floor's placed object of a design type over (x, z = y); none without a floor.
    std::shared_ptr<OVVoxelObject> GetVoxelByDesignType(float x, float y, std::int32_t designType) const {
        const OVVoxelFloorMap* f = curFloor();
        return f ? f->GetVoxelByDesignType(x, y, designType) : nullptr;
    }
    // Cached for the last position asked (exact equality) until ResetLastCheckDangerous.
    bool IsInDangeroutArea(float posX, float posZ);
    void ResetLastCheckDangerous();
    engine::Vector3 GetVoxelCenterPosByMapPos(std::int32_t mapX, std::int32_t mapY) const;

    // The lower corners of the cells a segment crosses, each once, into the one shared list
    // (the same list every call; read it before the next call). Non-finite input, coordinates
    // beyond +-1,000,000 and spans over 4096 cells on an axis give an empty list and an error line.
    static const std::vector<engine::Vector2>& GetPosByLine(float startX, float startY, float endX, float endY);

    void SetRaySeam(std::shared_ptr<RaySeam> rays) { m_Rays = std::move(rays); }

    engine::Vector2 m_LastCheckDangerousPos{-1, -1};
    bool m_LastCheckDangerousResult = false;
    static std::vector<engine::Vector2> m_ListPosByLine;

private:
    engine::Vector3 RayOrigin(const OVVoxelFloorMap& floor, float x, float z, float& length) const;

    std::shared_ptr<RaySeam> m_Rays = std::make_shared<PhysicsRays>();
    engine::MulticastDelegate<const EventData&>::Handler m_OnEvent;
};
