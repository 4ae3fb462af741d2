/*
 * Keeps the current terrain and answers questions about its current floor: heights, masks, objects
 * in an area, the cells under a line. InitMap finds the terrain in the scene and Scene_LoadStart
 * drops it; in between, calls go either to the floor's node (scene objects) or to its map (cell
 * tables), and give a plain fallback when there is none. Physics rays add what the tables cannot
 * know, such as the height of a moving carrier. Open states live twice, in the placed object and
 * in the floor map, so the setters change both. Update drives the floor and the queued breaks.
 */
#include "voxel/OVVoxelManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/OVEventManager.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/DebugDraw.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelMono.h"
#include "voxel/OVVoxelObject.h"
#include "world/OVWorld.h"

std::vector<engine::Vector2> OVVoxelManager::m_ListPosByLine;
bool OVVoxelManager::DebugShow = false;
engine::Vector3 OVVoxelManager::DebugVec{0.5f, 0.25f, 0.5f};

void OVVoxelManager::Init() {
    // The stored handler doubles as the mark that the subscription exists; without this test a
    // second Init would make every event arrive twice.
    if (m_OnEvent) return;
    m_OnEvent = engine::MulticastDelegate<const EventData&>::Handler([this](const EventData& d) { OnEvent(d); });
    OVEventManager::Instance().onEvent += m_OnEvent;
}

void OVVoxelManager::Update() {
    OVVoxelFloor* node = curFloorNode();
    if (!node || !HasFloorMap()) return;
    // Hold the node: a callback of the pass may change the floor.
    const std::shared_ptr<OVVoxelFloor> hold = curTerrain->curFloorNode;
    // Without a local player the view stays where it was, but the floor is still updated.
    if (engine::Vector3 player; OVWorld::Actors().LocalPlayerPos(player)) node->SetViewAuto(player.x, player.z);
    node->Update();
    // Runs after the floor's own update and asks for the current floor afresh, so if that update
    // changed the floor, the breaks apply to the new one.
    RunDueBreaks();
    if (DebugShow) DrawDebugGrid(*curFloor());
}

void OVVoxelManager::DrawDebugGrid(const OVVoxelFloorMap& floor) const {
    const OVVoxelFloorMapData* data = floor.floorMapData();
    if (!data) return;
    const engine::Color walkable{0, 1, 0, 1}, playerWalkable{0, 0, 1, 1}, other{0.5f, 0.5f, 0.5f, 1};
    const engine::Color wall{1, 0, 0, 1};
    // Cells are half a unit wide, so a map of size 10 gives 20 steps, from 0 to 9.5. Counting in
    // 64 bits keeps the doubled size from overflowing.
    for (std::int64_t i = 0; i < 2 * static_cast<std::int64_t>(data->mapSizeY); ++i) {
        for (std::int64_t j = 0; j < 2 * static_cast<std::int64_t>(data->mapSizeX); ++j) {
            const float x = static_cast<float>(j) * 0.5f, z = static_cast<float>(i) * 0.5f;
            float h = 0;
            // Cells without a height are left blank.
            if (!floor.GetHeightByPos(x, z, h)) continue;
            const std::int32_t mask = floor.GetMapMaskByPos(x, z);
            const engine::Vector3 p{x, h, z};
            // The first matching flag decides the colour, so a cell that is both walkable and
            // player-walkable is drawn as walkable.
            const engine::Color& c = (mask & OVVoxelFloorMap::VOXEL_MASK_WALKABLE)         ? walkable
                                     : (mask & OVVoxelFloorMap::VOXEL_MASK_PLAYERWALKABLE) ? playerWalkable
                                                                                          : other;
            engine::DebugDraw::DrawLine(p, p + DebugVec, c);
            // A wall is an extra diagonal stroke across the cell, so it shows together with the
            // colour of the cell's own line.
            if (mask & OVVoxelFloorMap::VOXEL_MASK_WALL)
                engine::DebugDraw::DrawLine({x + 0.5f, h, z}, {x, h, z + 0.5f}, wall);
        }
    }
}

// Queues the break with the present time as its start. The value hitpoint acts as the delay in
// seconds before it happens, and cd is handed to each node's Broken.
void OVVoxelManager::AddBreakVoxels(std::int32_t type, float x, float z, float dirX, float dirZ, float hitpoint,
                                    float cd, float param1, float param2, float param3) {
    m_BreakInfos.push_back({static_cast<float>(engine::Time::time()), type, x, z, dirX, dirZ, hitpoint, cd, param1,
                            param2, param3});
}

void OVVoxelManager::RunDueBreaks() {
    const float now = static_cast<float>(engine::Time::time());
    // Due ones leave the list before their nodes break, so a request queued by a break waits.
    std::vector<BreakInfo> due;
    for (auto it = m_BreakInfos.begin(); it != m_BreakInfos.end();) {
        // The comparison is strict: a request queued at 10 with a delay of 0.5 is not yet due at
        // 10.5, and one with a delay of 0 waits until the clock has moved on.
        if (now - it->start > it->hitpoint) {
            due.push_back(*it);
            it = m_BreakInfos.erase(it);
        } else {
            ++it;
        }
    }
    // The area is searched when the break falls due, not when it was queued, so it meets the
    // objects standing there now. The result holds shared pointers, which keep the nodes alive
    // while a break changes the floor.
    for (const BreakInfo& b : due)
        for (const auto& node : GetVoxelByArea(b.type, b.x, b.z, b.dirX, b.dirZ, b.param1, b.param2, b.param3))
            node->Broken(b.cd);
}

// ---- area queries ---------------------------------------------------------------------------

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

// The active objects of the active chunks of a floor with a scene object, and their world x, z.
template <class F>
void ForEachLiveObject(const OVVoxelFloor& floor, F&& f) {
    // The callback runs while these lists are being walked, so it must not add or remove chunks or
    // objects; the callers only collect matches and return them.
    for (const auto& chunk : floor.m_chunks) {
        if (!chunk || !chunk->IsActive()) continue;
        for (const auto& obj : chunk->m_objects) {
            if (!obj || !obj->IsActive()) continue;
            const engine::GameObject* go = obj->gameObject.Get();
            if (!go) continue;
            const engine::Vector3 p = go->GetTransform()->position();
            f(obj, engine::Vector2{p.x, p.z});
        }
    }
}

}  // namespace

std::vector<std::shared_ptr<OVVoxelBase>> OVVoxelManager::GetVoxelByArea(std::int32_t type, float x, float z,
                                                                          float dirX, float dirZ, float param1,
                                                                          float param2, float param3) const {
    // The parameters change their meaning with the type. For a circle they are radius and angle,
    // and param3 is unused; for a rectangle they are width, length and angle. Another type finds
    // nothing.
    switch (static_cast<ERangeType>(type)) {
        case ERangeType::Circle:
            return GetVoxelByCirle(x, z, dirX, dirZ, param1, param2);
        case ERangeType::Rect:
            return GetVoxelByRect(x, z, dirX, dirZ, param1, param2, param3);
        default:
            return {};
    }
}

// The direction (ux, uy) has to be a unit vector, and theta is the half opening in radians. Facing
// (0, 1), a point offset by (1, 1) lies 1.414 away at an angle of 0.785, so a theta of 0.8 takes
// it in and 0.7 does not.
bool OVVoxelManager::IsPointInCircularSector(float cx, float cy, float ux, float uy, float r, float theta, float px,
                                             float py) {
    const float dx = px - cx, dy = py - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > r) return false;
    // At the centre the bearing is undefined (0 / 0); such a point is outside, as an undefined
    // angle compares false.
    if (d == 0) return false;
    return theta > std::acos(dx / d * ux + dy / d * uy);
}

bool OVVoxelManager::IsIntersectPointSquare(const engine::Vector2& O, const engine::Vector2& A,
                                            const engine::Vector2& B, const engine::Vector2& C,
                                            const engine::Vector2& D) {
    // Each cross product is positive when O lies to the left of that edge, so the corners must be
    // given counter-clockwise. A point exactly on an edge counts as outside.
    auto cross = [](const engine::Vector2& u, const engine::Vector2& v) { return u.x * v.y - u.y * v.x; };
    return cross(B - A, O - A) > 0 && cross(C - B, O - B) > 0 && cross(D - C, O - C) > 0 && cross(A - D, O - D) > 0;
}

std::vector<std::shared_ptr<OVVoxelBase>> OVVoxelManager::GetVoxelByCirle(float x, float z, float dirX, float dirZ,
                                                                           float range, float angle) const {
    std::vector<std::shared_ptr<OVVoxelBase>> out;
    const OVVoxelFloor* floor = curFloorNode();
    if (!floor) return out;
    ForEachLiveObject(*floor, [&](const std::shared_ptr<OVVoxelObject>& obj, const engine::Vector2& p) {
        if (IsPointInCircularSector(x, z, dirX, dirZ, range, angle, p.x, p.y)) out.push_back(obj);
    });
    return out;
}

std::vector<std::shared_ptr<OVVoxelBase>> OVVoxelManager::GetVoxelByRect(float x, float z, float dirX, float dirZ,
                                                                          float width, float length,
                                                                          float angle) const {
    std::vector<std::shared_ptr<OVVoxelBase>> out;
    const OVVoxelFloor* floor = curFloorNode();
    if (!floor) return out;
    // A vector too short to have a direction becomes zero. With a zero direction all four corners
    // fall on the centre and the strict edge tests let nothing through.
    auto unit = [](engine::Vector2 v) {
        const float m = v.magnitude();
        return m > 1e-5f ? engine::Vector2{v.x / m, v.y / m} : engine::Vector2{0, 0};
    };
    const engine::Vector2 c{x, z};
    const engine::Vector2 dn = unit({dirX, dirZ});
    const engine::Vector2 n{-dn.y, dn.x};
    // A quarter is taken to each side of the centre: width 4 and length 8 reach 1 unit to the left
    // and right and 2 units forward and back.
    const engine::Vector2 L = dn * (length * 0.25f);
    const engine::Vector2 W = n * (width * 0.25f);
    // The corners run counter-clockwise, as IsIntersectPointSquare needs. Swapping the signs of W
    // would make it reject every point.
    const engine::Vector2 A = c + L - W, B = c + L + W, C = c - L + W, D = c - L - W;
    // With x as the first argument the bearing is measured from the z axis. Both bearings are
    // taken the same way, so only their difference matters.
    const float b0 = std::atan2(dn.x, dn.y) * kRadToDeg;
    ForEachLiveObject(*floor, [&](const std::shared_ptr<OVVoxelObject>& obj, const engine::Vector2& p) {
        if (!IsIntersectPointSquare(p, A, B, C, D)) return;
        const engine::Vector2 v = unit(p - c);
        float diff = std::fabs(b0 - std::atan2(v.x, v.y) * kRadToDeg);
        // Brings the difference back into 0 to 180: bearings of 170 and -170 differ by 340, which
        // becomes 20. Here angle is the full opening in degrees, so 90 allows less than 45 to
        // either side.
        if (diff > 180) diff = std::fabs(360 - diff);
        if (diff < angle * 0.5f) out.push_back(obj);
    });
    return out;
}

// ---- lookups --------------------------------------------------------------------------------

std::shared_ptr<OVVoxelBase> OVVoxelManager::GetVoxelByDesignID(std::int32_t designID) const {
    const OVVoxelFloor* floor = curFloorNode();
    return floor ? floor->GetVoxelByDesignID(designID) : nullptr;
}

std::shared_ptr<OVVoxelChunk> OVVoxelManager::GetVoxelChunkByName(const std::string& name) const {
    const OVVoxelFloor* floor = curFloorNode();
    return floor ? floor->GetChunkByName(name) : nullptr;
}

std::shared_ptr<OVVoxelObject> OVVoxelManager::GetVoxelByMapPos(float x, float y) const {
    const OVVoxelFloor* floor = curFloorNode();
    return floor ? floor->GetVoxelByPos(x, y) : nullptr;
}

std::shared_ptr<OVVoxelObject> OVVoxelManager::GetDynamicVoxel(float posX, float posZ) const {
    const OVVoxelFloor* floor = curFloorNode();
    return floor ? floor->GetDynamicVoxel(posX, posZ) : nullptr;
}

void OVVoxelManager::SetFarmlandEffectActive(std::int32_t index, bool active) {
    if (OVVoxelFloor* floor = curFloorNode()) floor->SetFarmlandEffectActive(index, active);
}

// Release is called outright because dropping the pointer may not destroy the nodes; Update, for
// one, can be holding the current floor at that moment.
void OVVoxelManager::ReleaseTerrain() {
    if (!curTerrain) return;
    curTerrain->Release();
    curTerrain.reset();
}

namespace {

// Gives null for a missing object, component or record alike, so callers need one test. The record
// stays owned by the component.
const OVSerialData* NodeRecord(engine::GameObject* go) {
    const OVSerializableMono* mono = go ? go->GetComponent<OVSerializableMono>() : nullptr;
    return mono ? mono->serialData.get() : nullptr;
}

}  // namespace

std::optional<float> OVVoxelManager::PhysicsRays::RaycastDown(const engine::Vector3& origin, float length,
                                                              int layerMask) {
    // Applies moved transforms to the physics scene first, so that the ray meets colliders where
    // they stand now.
    engine::Physics::SyncTransforms();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, engine::Vector3{0, -1, 0}, &hit, length, layerMask)) return std::nullopt;
    return hit.point.y;
}

// Goes through the hits in the order RaycastAll gives them, and the first one that belongs to a
// placed object decides, even if its answer is no. An empty result means that no placed object was
// hit, which differs from false.
std::optional<bool> OVVoxelManager::PhysicsRays::FirstObjectDanger(const engine::Vector3& origin, float length,
                                                                   int layerMask) {
    engine::Physics::SyncTransforms();
    const std::vector<engine::RaycastHit> hits =
        engine::Physics::RaycastAll(engine::Ray{origin, engine::Vector3{0, -1, 0}}, length, layerMask);
    for (const engine::RaycastHit& hit : hits) {
        engine::Transform* t = hit.transform();
        if (!t) continue;
        engine::GameObject* go = t->GetGameObject();
        const OVSerialData* rec = NodeRecord(go);
        // The collider may sit one level below the node that carries the record. The parent is
        // asked only when the hit node has no record of its own.
        if (!rec && t->parent()) rec = NodeRecord(t->parent()->GetGameObject());
        if (rec && rec->classType == OVVoxelDefine::OBJECT)
            return rec->GetNumberValue(OVVoxelDefine::DANGEROUS_AREA) == 1;
    }
    return std::nullopt;
}

void OVVoxelManager::InitMap() {
    engine::GameObject* found = nullptr;
    for (engine::GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects()) {
        std::string lower = root->GetName();
        // The lambda takes unsigned char because tolower is undefined for negative values, which a
        // plain char can hold in names beyond ASCII.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The loop does not stop at a match, so the last root whose name contains "terrain" in any
        // letter case is used.
        if (lower.find("terrain") != std::string::npos) found = root;
    }
    const OVSerialData* rec = NodeRecord(found);
    // Up to this point and through the cast below, a failure leaves the present terrain in place.
    if (!rec || rec->classType != OVVoxelDefine::TERRAIN) return;
    auto terrain = std::dynamic_pointer_cast<OVVoxelTerrain>(
        OVVoxelBase::CreateVoxelInstByMono(found->GetComponent<OVSerializableMono>()));
    if (!terrain) return;
    // A terrain found again without a load start in between: the old one's nodes go first.
    ReleaseTerrain();
    // The new terrain becomes current only after it has been set up, so queries made during
    // InitVoxel find no floor instead of a half-built one.
    terrain->InitVoxel();
    curTerrain = std::move(terrain);
}

bool OVVoxelManager::ChangeFloor(const std::string& floorName) {
    if (!curTerrain) return false;
    // The remembered danger answer belongs to a position on the old floor; the same coordinates on
    // the new one must be asked again.
    ResetLastCheckDangerous();
    return curTerrain->ChangeFloor(floorName);
}

// ---- edit areas -------------------------------------------------------------------------------

void OVVoxelManager::SetEditAreaActive(const std::string& areaName, bool active) {
    if (OVVoxelFloor* floor = curFloorNode()) floor->SetEditAreaActive(areaName, active);
}

engine::Bounds OVVoxelManager::getEditAreaRange(const std::string& areaName) const {
    const OVVoxelFloor* floor = curFloorNode();
    // An area counts only if it has an object on this floor. Unknown and empty names, and areas
    // without a stored box, all give empty bounds.
    if (!floor || areaName.empty() || !floor->editAreaObjDic.count(areaName)) return {};
    const auto box = floor->editAreaBoundsDic.find(areaName);
    return box == floor->editAreaBoundsDic.end() ? engine::Bounds{} : box->second;
}

engine::Bounds OVVoxelManager::getCurEditAreaRange() const {
    const OVVoxelFloor* floor = curFloorNode();
    return floor ? getEditAreaRange(floor->curEditAreaName) : engine::Bounds{};
}

bool OVVoxelManager::SetFloorShow(const std::string& floorName, bool bShow) {
    return curTerrain && curTerrain->SetFloorShow(floorName, bShow);
}

// The two floor events go to different halves of the floor: dynamic chunks to the node with its
// scene objects, dynamic flags to the map tables.
void OVVoxelManager::OnEvent(const EventData& eventData) {
    switch (eventData.gameEventType) {
        case GameEventType::Scene_LoadStart:
            ReleaseTerrain();
            break;
        case GameEventType::Voxel_FloorDynamicChunk:
            if (OVVoxelFloor* node = curFloorNode()) node->CheckDynamicChunk();
            break;
        case GameEventType::Voxel_FloorDynamicFlag:
            if (OVVoxelFloorMap* floor = curFloor()) floor->CheckDynamicFlagData();
            break;
        default:
            break;
    }
}

engine::Vector3 OVVoxelManager::RayOrigin(const OVVoxelFloorMap& floor, float x, float z, float& length) const {
    // The ray starts half the height range above the floor level and runs the full range down.
    // With SizeHeight 40 and a floor level of 2 it starts at 22 and ends at -18.
    const float s = static_cast<float>(floor.SizeHeight);
    length = s * 0.5f * 2;
    return {x, floor.FloorY() + s * 0.5f, z};
}

bool OVVoxelManager::GetHeightByPos(float posX, float posZ, float& height) const {
    height = 0;
    const OVVoxelFloorMap* floor = curFloor();
    if (!floor) return false;
    // The ray is cast only where a dynamic cell or a moving carrier covers the point; elsewhere
    // the map's own height is used.
    if (m_Rays && (floor->IsOnDynamicVoxel(posX, posZ) || IsOnMoveCarrier(posX, posZ))) {
        float length = 0;
        const engine::Vector3 origin = RayOrigin(*floor, posX, posZ, length);
        if (const std::optional<float> hitY = m_Rays->RaycastDown(origin, length, VoxelDynamicLayerMask)) {
            float mapHeight = 0;
            // The higher surface wins: map height 1 and a hit at 2.5 give 2.5. If the map has no
            // height here the hit stands alone, and if the ray misses, the map answers below.
            height = floor->GetHeightByPos(posX, posZ, mapHeight) ? std::max(mapHeight, *hitY) : *hitY;
            return true;
        }
    }
    return floor->GetHeightByPos(posX, posZ, height);
}

std::int32_t OVVoxelManager::GetMapMaskByPos(float x, float z) const {
    const OVVoxelFloorMap* floor = curFloor();
    return floor ? floor->GetMapMaskByPos(x, z) : 0;
}

std::shared_ptr<OVVoxelObject> OVVoxelManager::GetVoxelByDesignType(float x, float y, std::int32_t designType) const {
    const OVVoxelFloorMap* floor = curFloor();
    return floor ? floor->GetVoxelByDesignType(x, y, designType) : nullptr;
}

bool OVVoxelManager::IsInsideMap(float posX, float posZ) const {
    const OVVoxelFloorMap* floor = curFloor();
    // Without a floor there are no borders to test against, so every position counts as inside.
    return !floor || floor->IsInsideMap(posX, posZ);
}

void OVVoxelManager::GetVailedPos(float& rx, float& rz) const {
    if (const OVVoxelFloorMap* floor = curFloor()) {
        floor->GetVailedPos(rx, rz);
        return;
    }
    // With no floor only the lower border is known: (-3, 5) becomes (0, 5), and large values stay
    // as they are.
    rx = std::max(rx, 0.0f);
    rz = std::max(rz, 0.0f);
}

bool OVVoxelManager::IsOnDynamic(float posX, float posZ) const {
    const OVVoxelFloorMap* floor = curFloor();
    return floor && floor->IsOnDynamicVoxel(posX, posZ);
}

namespace {

bool AnyHolds(const std::vector<engine::Ref<OVVoxelCarrier>>& list, float x, float z) {
    // A reference whose carrier is gone yields null and is skipped, so the lists may hold stale
    // entries.
    for (const auto& ref : list)
        if (const OVVoxelCarrier* c = ref.Get(); c && c->TestPos(x, z)) return true;
    return false;
}

}  // namespace

bool OVVoxelManager::IsOnMoveCarrier(float posX, float posZ) const {
    return AnyHolds(OVVoxelCarrier::s_listMoveCarrier, posX, posZ);
}

bool OVVoxelManager::IsOnCarrier(float posX, float posZ) const {
    return AnyHolds(OVVoxelCarrier::s_listCarrier, posX, posZ);
}

// A moving carrier counts wherever its footprint holds the point. A carrier from the general list
// counts only where the map also marks a dynamic cell.
bool OVVoxelManager::IsCarrierPosition(float x, float z) const {
    if (IsOnMoveCarrier(x, z)) return true;
    const OVVoxelFloorMap* floor = curFloor();
    return floor && floor->IsOnDynamicVoxel(x, z) && IsOnCarrier(x, z);
}

bool OVVoxelManager::IsUnderMoveCarrier(const engine::Vector3& pos) const {
    for (const auto& ref : OVVoxelCarrier::s_listMoveCarrier)
        if (const OVVoxelCarrier* c = ref.Get(); c && c->TestPos(pos.x, pos.z)) return pos.y < c->WorldY();
    return false;
}

bool OVVoxelManager::IsInDangeroutArea(float posX, float posZ) {
    OVVoxelFloorMap* floor = curFloor();
    if (!floor || !floor->HasMapTables()) return false;
    // The last position and its answer are remembered, so repeated questions from someone standing
    // still cost no ray. The y of the stored pair holds z. Whatever changes the danger of an area
    // has to call ResetLastCheckDangerous, or the old answer stays.
    if (OVGlobal::IsEqual(posX, m_LastCheckDangerousPos.x) && OVGlobal::IsEqual(posZ, m_LastCheckDangerousPos.y))
        return m_LastCheckDangerousResult;
    // The position is stored with false before the ray is cast, so "no dynamic cell" and "nothing
    // hit" are remembered too.
    m_LastCheckDangerousPos = {posX, posZ};
    m_LastCheckDangerousResult = false;
    if (m_Rays && floor->IsOnDynamicVoxel(posX, posZ)) {
        float length = 0;
        const engine::Vector3 origin = RayOrigin(*floor, posX, posZ, length);
        if (const std::optional<bool> danger = m_Rays->FirstObjectDanger(origin, length, VoxelDynamicLayerMask)) {
            m_LastCheckDangerousResult = *danger;
            return *danger;
        }
    }
    return false;
}

void OVVoxelManager::ResetLastCheckDangerous() {
    // The marker position is paired with false, so a question about (-1, -1) itself is answered
    // with no danger.
    m_LastCheckDangerousPos = {-1, -1};
    m_LastCheckDangerousResult = false;
}

engine::Vector3 OVVoxelManager::GetVoxelCenterPosByMapPos(std::int32_t mapX, std::int32_t mapY) const {
    if (!curFloor()) return {};
    // The quarter unit moves from the cell's corner to its middle: column 3 starts at 1.5 and has
    // its centre at 1.75. The map's y runs along the world's z.
    const float x = mapX * 0.5f + 0.25f, z = mapY * 0.5f + 0.25f;
    float h = 0;
    GetHeightByPos(x, z, h);
    return {x, h, z};
}

namespace {

constexpr float LineCoordinateLimit = 1000000.0f;
constexpr std::int64_t LineCellLimit = 4096;

// (int)(v) * 0.5 on the half grid; NaN (matching nothing) when v is beyond any int.
float HalfGridTrunc(float v) {
    // Converting a float beyond the int range is undefined, so it is caught first. The test is
    // written as a negation so that a NaN input, which fails both comparisons, is caught as well.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return std::nanf("");
    // The caller passes twice the coordinate: 3.8 arrives as 7.6, is cut to 7 and comes back as
    // 3.5.
    return static_cast<float>(static_cast<std::int32_t>(v)) * 0.5f;
}

bool InCoordinateRange(float v) { return std::isfinite(v) && std::fabs(v) <= LineCoordinateLimit; }

// The lower corner of the half-unit cell holding v.
float CellCorner(float v) { return std::floor(v * 2) * 0.5f; }

// How many cells lie from a's cell to b's along one axis, both counted. The half-grid values
// below a million are exact in float, so stepping by this count visits the same values as
// stepping until the end value, and always ends.
std::int64_t CellSpan(float a, float b) {
    // From 0.2 to 1.6 the corners are 0 and 1.5, which makes 3 steps and 4 cells: 0, 0.5, 1 and
    // 1.5.
    return static_cast<std::int64_t>(std::fabs(CellCorner(b) - CellCorner(a)) * 2) + 1;
}

}  // namespace

bool OVVoxelManager::IsLineInRange(float startX, float startY, float endX, float endY) {
    for (float v : {startX, startY, endX, endY})
        if (!InCoordinateRange(v)) return false;
    // Reached only with finite coordinates, which the integer conversion in CellSpan needs. The
    // limit on each axis also bounds the nested loops of GetPosByLine, which visit columns times
    // rows.
    return CellSpan(startX, endX) <= LineCellLimit && CellSpan(startY, endY) <= LineCellLimit;
}

const std::vector<engine::Vector2>& OVVoxelManager::GetPosByLine(float startX, float startY, float endX, float endY) {
    // The list is static and its reference is returned, so the next call overwrites the earlier
    // result; a caller that wants to keep it must copy it. A segment out of range leaves it empty.
    m_ListPosByLine.clear();
    if (!IsLineInRange(startX, startY, endX, endY)) {
        OVLogManager::Instance().LogError("GetPosByLine: the segment (" + std::to_string(startX) + ", " +
                                          std::to_string(startY) + ") - (" + std::to_string(endX) + ", " +
                                          std::to_string(endY) +
                                          ") is out of range: not finite, beyond 1000000 or over 4096 cells");
        return m_ListPosByLine;
    }
    // A vertical segment would divide by zero, so its slope is set to 0. It then has a single
    // column, and the a == 0 test in the flat branch accepts every row of it.
    const float a = (endX - startX == 0) ? 0.0f : (startY - endY) / (startX - endX);
    const float k = startY - a * startX;
    const float c0 = CellCorner(startX), c1 = CellCorner(endX);
    const float r0 = CellCorner(startY), r1 = CellCorner(endY);
    // The step's sign leads from start to end, so cells are listed in walking order. When both
    // ends share a cell the sign does not matter, as the count is then 1.
    const float dc = c1 - c0 > 0 ? 0.5f : -0.5f;
    const float dr = r1 - r0 > 0 ? 0.5f : -0.5f;
    const std::int64_t columns = CellSpan(startX, endX);
    const std::int64_t rows = CellSpan(startY, endY);
    auto add = [](float x, float y) {
        for (const engine::Vector2& p : m_ListPosByLine)
            if (p.x == x && p.y == y) return;
        m_ListPosByLine.push_back({x, y});
    };
    // Steep lines are walked by rows and the others by columns. Within one step the line then
    // moves at most one cell sideways, so the cells at the step's two edges are all it touches.
    if (a > 1 || a < -1) {
        for (std::int64_t i = 0; i < rows; ++i) {
            const float r = r0 + static_cast<float>(i) * dr;
            const float xa = HalfGridTrunc(((r - k) / a) * 2);
            const float xb = HalfGridTrunc(((r + 0.5f - k) / a) * 2);
            for (std::int64_t j = 0; j < columns; ++j) {
                const float c = c0 + static_cast<float>(j) * dc;
                // Exact comparison works because both sides are multiples of 0.5 that a float
                // holds exactly. A NaN from HalfGridTrunc equals nothing and so adds no cell.
                if (c == xa || c == xb) add(c, r);
            }
        }
    } else {
        for (std::int64_t j = 0; j < columns; ++j) {
            const float c = c0 + static_cast<float>(j) * dc;
            // From (0.1, 0.1) to (1.1, 0.6) the slope is 0.5 and k is 0.05. Column 0 has row 0 at
            // both edges, column 0.5 goes from row 0 to 0.5, and column 1 stays in row 0.5, so
            // four cells are listed.
            const float ya = HalfGridTrunc((k + a * c) * 2);
            const float yb = HalfGridTrunc((k + a * (c + 0.5f)) * 2);
            for (std::int64_t i = 0; i < rows; ++i) {
                const float r = r0 + static_cast<float>(i) * dr;
                if (a == 0 || r == ya || r == yb) add(c, r);
            }
        }
    }
    return m_ListPosByLine;
}

// ---- floor object states --------------------------------------------------------------------

namespace {

using DT = OVVoxelDefine::VoxelDesignType;
constexpr std::int32_t AnyDesign = -1;
constexpr std::int32_t Type(DT t) { return static_cast<std::int32_t>(t); }

// Stores open for a recorded id with another value; whether it changed.
bool Record(std::map<std::int32_t, bool>& states, std::int32_t id, bool open) {
    const auto it = states.find(id);
    if (it == states.end() || it->second == open) return false;
    it->second = open;
    return true;
}

}  // namespace

std::shared_ptr<OVVoxelObject> OVVoxelManager::GetObjectOfDesign(std::int32_t id, std::int32_t designType) const {
    const OVVoxelFloor* floor = curFloorNode();
    if (!floor) return nullptr;
    if (designType != AnyDesign) return floor->GetObjectOfDesign(id, designType);
    std::shared_ptr<OVVoxelBase> node = floor->GetVoxelByDesignID(id);
    // A design id can also belong to a node that is no placed object; such a node counts as not
    // found.
    if (!node || !OVVoxelBase::IsKindOfClass(OVVoxelDefine::OBJECT, node->GetClassType())) return nullptr;
    return std::dynamic_pointer_cast<OVVoxelObject>(node);
}

void OVVoxelManager::ChannelSetOpen(std::int32_t id, bool open) {
    if (const auto obj = GetObjectOfDesign(id, Type(DT::CHANNEL))) obj->ChannelSetOpen(open);
    // The object is told on every call, but the actors are checked again only when a recorded
    // state really changed. An id that the map does not record is not added.
    if (OVVoxelFloorMap* map = curFloor(); map && Record(map->m_channelStates, id, open))
        OVWorld::Actors().CheckActorChannels();
}

void OVVoxelManager::ChannelPlayOpen(std::int32_t id, bool open) {
    // Differs from ChannelSetOpen only in the call on the object; the map takes the new state at
    // once.
    if (const auto obj = GetObjectOfDesign(id, Type(DT::CHANNEL))) obj->ChannelPlayOpen(open);
    if (OVVoxelFloorMap* map = curFloor(); map && Record(map->m_channelStates, id, open))
        OVWorld::Actors().CheckActorChannels();
}

void OVVoxelManager::ChannelReset() {
    OVVoxelFloorMap* map = curFloor();
    if (!map) return;
    // The new states are gathered apart and put in place after the loop, so the map being walked
    // is not altered underneath it.
    std::map<std::int32_t, bool> fresh;
    for (const auto& [id, open] : map->m_channelStates) {
        (void)open;
        const auto obj = GetObjectOfDesign(id, Type(DT::CHANNEL));
        // A recorded channel without an object has no default to return to and drops out of the
        // map.
        if (!obj) continue;
        const bool def = obj->ChannelDefOpen();
        obj->ChannelSetOpen(def);
        fresh[id] = def;
    }
    map->m_channelStates = std::move(fresh);
}

void OVVoxelManager::ChannelSetOff() {
    OVVoxelFloorMap* map = curFloor();
    if (!map) return;
    std::map<std::int32_t, bool> fresh;
    for (const auto& [id, open] : map->m_channelStates) {
        (void)open;
        if (const auto obj = GetObjectOfDesign(id, Type(DT::CHANNEL))) obj->ChannelSetOpen(false);
        // Unlike ChannelReset this keeps ids that have no object, recorded as closed.
        fresh[id] = false;
    }
    map->m_channelStates = std::move(fresh);
}

bool OVVoxelManager::IsChannelOpen(std::int32_t id) const {
    const OVVoxelFloorMap* map = curFloor();
    // Without a floor map nothing blocks the way, so channels count as open.
    return !map || map->IsChannelOpen(id);
}

void OVVoxelManager::LadderSetOpen(std::int32_t id, bool open) {
    if (const auto obj = GetObjectOfDesign(id, Type(DT::LADDER))) obj->LadderSetOpen(open);
    // The ladder's state is recorded as for channels, but a change here does not make the actors
    // check anything.
    if (OVVoxelFloorMap* map = curFloor()) Record(map->m_ladderStates, id, open);
}

void OVVoxelManager::LadderSetOff() {
    OVVoxelFloorMap* map = curFloor();
    if (!map) return;
    std::map<std::int32_t, bool> fresh;
    for (const auto& [id, open] : map->m_ladderStates) {
        (void)open;
        if (const auto obj = GetObjectOfDesign(id, Type(DT::LADDER))) obj->LadderSetOpen(false);
        fresh[id] = false;
    }
    map->m_ladderStates = std::move(fresh);
}

void OVVoxelManager::CarrierSetOpen(std::int32_t id, bool open) {
    if (const auto obj = GetObjectOfDesign(id, Type(DT::CARRIER))) obj->CarrierSetOpen(open);
    // The object and the map are updated independently, so the recorded state changes even when
    // the carrier's object is not found.
    if (OVVoxelFloorMap* map = curFloor()) Record(map->m_carrierStates, id, open);
}

void OVVoxelManager::CarrierSetTime(std::int32_t id, float fTime) {
    // The run time goes to the object alone; the map holds no copy, so without an object the call
    // has no effect.
    if (const auto obj = GetObjectOfDesign(id, Type(DT::CARRIER))) obj->CarrierSetRunTime(fTime);
}

void OVVoxelManager::DangerousAreaSetOpen(std::int32_t id, bool open) {
    const auto obj = GetObjectOfDesign(id, AnyDesign);
    if (!obj) return;
    obj->SetIsDangerousArea(open);
    // The remembered answer may have come from this very object, so it is dropped and the next
    // question casts a ray again.
    ResetLastCheckDangerous();
}

std::shared_ptr<OVVoxelObject> OVVoxelManager::GetNearestMoveable(float maxRange) const {
    const OVVoxelFloor* floor = curFloorNode();
    engine::Vector3 player;
    if (!floor || !OVWorld::Actors().LocalPlayerPos(player)) return nullptr;
    std::shared_ptr<OVVoxelObject> best;
    // Starting from maxRange makes the range itself exclusive: an object at exactly that distance
    // is not found. Distances include height, and of two equally near objects the first one met
    // stays.
    float bestDistance = maxRange;
    for (const auto& chunk : floor->m_chunks) {
        const auto list = chunk->GetObjectsByDesignType(Type(DT::MOVEABLE));
        if (!list) continue;
        for (const auto& obj : *list) {
            const engine::GameObject* go = obj ? obj->gameObject.Get() : nullptr;
            if (!go) continue;
            const float d = (go->GetTransform()->position() - player).magnitude();
            if (d < bestDistance) {
                bestDistance = d;
                best = obj;
            }
        }
    }
    return best;
}

// Casts at any point, without first asking whether something dynamic covers it as GetHeightByPos
// does. No floor, no ray source and no hit all give an empty result.
std::optional<float> OVVoxelManager::RaycastDynamicDown(float x, float z) const {
    const OVVoxelFloorMap* floor = curFloor();
    if (!floor || !m_Rays) return std::nullopt;
    float length = 0;
    const engine::Vector3 origin = RayOrigin(*floor, x, z, length);
    return m_Rays->RaycastDown(origin, length, VoxelDynamicLayerMask);
}
