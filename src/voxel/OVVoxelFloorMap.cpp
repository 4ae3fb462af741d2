/*
 * Answers questions about a floor's ground from a grid of half-unit cells: masks, heights,
 * walkability and cells covered by moving objects. LoadFloorMapFile requests the asset,
 * OnLoadFloorMap decodes and checks it, and ImportFloorMapData stores it and fills the open states
 * of channels, carriers and ladders. World coordinates are doubled to find a cell, and
 * GetRealIndex clamps that cell into the tables. What the grid cannot tell is asked of m_Objects,
 * an interface OVVoxelFloor implements. CheckDynamicFlagData needs a stored map, and
 * IsOnDynamicVoxel answers false until it has run.
 */
#include "voxel/OVVoxelFloorMap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/OVEventManager.h"
#include "core/OVLogManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "script/OVLuaScripteManager.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelObject.h"

// One result buffer shared by all floor maps; its content belongs to the latest sampling, so
// GetHeightByPos reads it straight after the call.
engine::NavMeshHit OVVoxelFloorMap::m_hit;

namespace {

// (int)(v) as the game computes it, for values that fit; false for the rest (beyond any map).
bool TruncToInt(float v, std::int32_t& out) {
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // The upper bound is exclusive because 2147483648 is one more than an int32 can hold.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// Slightly above 0.5, so neighbours half a unit higher or lower still blend despite float
// rounding; larger differences count as steps.
constexpr float SlopeNeighbourLimit = 0.505f;
constexpr float SlopeBlendLimit = 0.25f;
constexpr float NavSampleDistance = 2.0f;
constexpr int NavSampleAreas = 0x7fffffff;

}  // namespace

// m_Self holds the address of this map and serves as a life sign: load callbacks keep a weak
// reference to it, which expires when the map is destroyed.
OVVoxelFloorMap::OVVoxelFloorMap() : m_Self(std::make_shared<OVVoxelFloorMap*>(this)) {}
OVVoxelFloorMap::~OVVoxelFloorMap() = default;

void OVVoxelFloorMap::LoadFloorMapFile(const std::string& resourceFileName) {
    // The old map is dropped at once, so until the new one arrives the queries answer as they do
    // with no map: mask 0, no height, not walkable.
    m_floorMapData.reset();
    std::weak_ptr<OVVoxelFloorMap*> self = m_Self;
    OVAssetsManager::Instance().LoadVoxel(
        "voxel/mapdata_" + resourceFileName + ".bundle",
        LoadAction([self](const AssetObject& obj, const std::string& name, AssetType assetType) {
            // If the map was destroyed while the asset was loading, lock() yields nothing and the
            // result is ignored.
            if (const auto floor = self.lock()) (*floor)->OnLoadFloorMap(obj, name, assetType);
        }),
        AssetType::Scene);
}

void OVVoxelFloorMap::OnLoadFloorMap(const AssetObject& obj, const std::string& name, AssetType) {
    // A null asset skips the import but still reaches the finish notices below, so listeners learn
    // that loading has ended. An asset that is present but of the wrong type, unreadable or
    // unusable throws.
    if (obj) {
        const auto text = std::dynamic_pointer_cast<engine::TextAsset>(obj);
        if (!text) throw std::runtime_error("the floor map " + name + " is no text asset");
        OVVoxelFloorMapData::Result read = OVVoxelFloorMapData::Read(text->bytes);
        if (!read) throw std::runtime_error("the floor map " + name + " cannot be read: " + read.error);
        if (const std::string bad = read.map->CheckUsable(); !bad.empty())
            throw std::runtime_error("the floor map " + name + " cannot be used: " + bad);
        ImportFloorMapData(std::make_shared<const OVVoxelFloorMapData>(std::move(*read.map)));
        // Posted after the import, when the new map's size and tables are already in place for
        // whoever handles it.
        OVEventManager::Instance().PostEvent(GameEventType::Voxel_FloorDynamicFlag);
    }
    OVLuaScripteManager::Instance().CallLuaFunction("OVSceneManager.onFloorLoadFinish");
    OVEventManager::Instance().PostEvent(GameEventType::Floor_LoadFinish);
}

bool OVVoxelFloorMap::ImportFloorMapData(std::shared_ptr<const OVVoxelFloorMapData> floorMapData) {
    if (!floorMapData) return false;
    // Checked again here because this method can also be called directly. A refused map leaves the
    // current one and its states untouched.
    if (const std::string bad = floorMapData->CheckUsable(); !bad.empty()) {
        OVLogManager::Instance().LogError("ImportFloorMapData: " + bad);
        return false;
    }
    m_floorMapData = std::move(floorMapData);
    const OVVoxelFloorMapData& d = *m_floorMapData;
    // Builds one table of open states. A null record list leaves the table as it was, while a list
    // that is present, even an empty one, replaces it. A default of exactly 1 means open and any
    // other value closed.
    auto fill = [](std::map<std::int32_t, bool>& states, const auto& records, const char* what, auto id, auto open,
                   bool skipZero) {
        if (!records) return;
        states.clear();
        for (const auto& r : *records) {
            // A null entry carries no record; the ones after it still count.
            if (!r) continue;
            const std::int32_t key = id(*r);
            if (skipZero && key == 0) continue;
            // emplace does not overwrite, so the first record of a repeated id keeps its state and
            // the later one is only logged.
            if (!states.emplace(key, open(*r) == 1).second)
                OVLogManager::Instance().LogError(std::string(what) + " is repeated " + std::to_string(key));
        }
    };
    fill(
        m_channelStates, d.mapChannels, "Channel", [](const auto& r) { return r.designID; },
        [](const auto& r) { return r.channelDefOpen; }, false);
    fill(
        m_carrierStates, d.mapCarriers, "Carrier", [](const auto& r) { return r.designID; },
        [](const auto& r) { return r.carrierDefOpen; }, false);
    // Ladders alone skip id 0, so several ladder records with that id are neither stored nor
    // reported as repeats.
    fill(
        m_ladderStates, d.mapLadders, "Ladder", [](const auto& r) { return r.designID; },
        [](const auto& r) { return r.defOpen; }, true);
    return true;
}

// Cells are stored row by row along x. Coordinates outside are clamped first: with mapSizeX 100,
// cell (120, 2) becomes (99, 2) and index 99 + 100 * 2 = 299, while (-3, 2) gives 200.
std::int32_t OVVoxelFloorMap::GetRealIndex(std::int32_t mapX, std::int32_t mapY) const {
    if (!m_floorMapData) return 0;
    const std::int32_t sx = m_floorMapData->mapSizeX, sy = m_floorMapData->mapSizeY;
    const std::int32_t cx = mapX >= sx ? sx - 1 : (mapX < 0 ? 0 : mapX);
    const std::int32_t cy = mapY >= sy ? sy - 1 : (mapY < 0 ? 0 : mapY);
    return cx + sx * cy;
}

std::int32_t OVVoxelFloorMap::GetMapMaskByMapPos(std::int32_t mapX, std::int32_t mapY) const {
    if (!m_floorMapData) return 0;
    return m_floorMapData->mapMaskTables[static_cast<std::size_t>(GetRealIndex(mapX, mapY))];
}

std::int32_t OVVoxelFloorMap::GetMapMaskByPos(float x, float y) const {
    std::int32_t mx = 0, my = 0;
    if (!m_floorMapData) return 0;
    // A point beyond any int reads the edge cell on its side, as the clamp does for the rest.
    if (!TruncToInt(x * 2, mx)) mx = x > 0 ? m_floorMapData->mapSizeX : -1;
    if (!TruncToInt(y * 2, my)) my = y > 0 ? m_floorMapData->mapSizeY : -1;
    return GetMapMaskByMapPos(mx, my);
}

bool OVVoxelFloorMap::MapPos(float x, float y, std::int32_t& mapX, std::int32_t& mapY) const {
    if (!TruncToInt(x * 2, mapX) || !TruncToInt(y * 2, mapY)) return false;
    return !(mapX < 0 || mapY < 0 || mapX > m_floorMapData->mapSizeX || mapY > m_floorMapData->mapSizeY);
}

float OVVoxelFloorMap::HeightAt(std::int32_t mapX, std::int32_t mapY) const {
    return m_floorMapData->mapHeightTables[static_cast<std::size_t>(GetRealIndex(mapX, mapY))];
}

bool OVVoxelFloorMap::GetHeightByPos(float x, float y, float& height) const {
    height = 0;
    if (!m_floorMapData) return false;
    std::int32_t mapX = 0, mapY = 0;
    if (!MapPos(x, y, mapX, mapY)) return false;
    const std::int32_t i = GetRealIndex(mapX, mapY);
    float h = m_floorMapData->mapHeightTables[static_cast<std::size_t>(i)];
    height = h;
    // Cells without the slope bit return their stored height as it is; blending and the navigation
    // mesh are used for slopes only.
    if (!(m_floorMapData->mapMaskTables[static_cast<std::size_t>(i)] & VOXEL_MASK_SLOPE)) return true;
    // Offsets from the cell centre pull the height toward the neighbour on that side, unless the
    // neighbour is a step away.
    auto blend = [&](float offset, std::int32_t nx, std::int32_t ny) {
        if (offset == 0) return 0.0f;
        const float neighbour = HeightAt(nx, ny);
        const float diff = neighbour - h;
        // The offset from the centre is at most 0.25, so the factor 4 scales it to at most 1. With
        // an offset of 0.15 and a neighbour 0.4 higher, the pull is 0.15 * 0.4 * 4 = 0.24.
        return std::fabs(diff) <= SlopeNeighbourLimit ? std::fabs(offset) * diff * 4 : 0.0f;
    };
    // A cell starts at half its index and its centre lies 0.25 further: x = 10.4 is in cell 20,
    // whose centre is 10.25, so the offset is 0.15 and the neighbour is cell 21.
    const float ax = x - mapX * 0.5f - 0.25f;
    const float az = y - mapY * 0.5f - 0.25f;
    const float cx = blend(ax, ax > 0 ? mapX + 1 : mapX - 1, mapY);
    const float cz = blend(az, mapX, az > 0 ? mapY + 1 : mapY - 1);
    h = h + std::clamp(cx + cz, -SlopeBlendLimit, SlopeBlendLimit);
    // The blended height is the starting point of the search, and it stands as the result when the
    // mesh has no point within reach.
    if (engine::NavMesh::SamplePosition({x, h, y}, m_hit, NavSampleDistance, NavSampleAreas)) h = m_hit.position.y;
    height = h;
    return true;
}

bool OVVoxelFloorMap::GetMapWalkableByPos(float x, float y) const {
    const std::int32_t m = GetMapMaskByPos(x, y);
    // The walkable bit must be set and the wall bit clear; a wall overrides walkable. Without a
    // map the mask is 0 and the answer is no.
    if ((m & (VOXEL_MASK_WALKABLE | VOXEL_MASK_WALL)) != VOXEL_MASK_WALKABLE) return false;
    if (!(m & VOXEL_MASK_CHANNEL)) return true;
    const std::optional<std::int32_t> channel = m_Objects ? m_Objects->GetChannelDesignID(x, y) : std::nullopt;
    // A channel cell is closed only by a known channel whose state is false. With no channel
    // object at the point, or no state recorded for its id, the cell stays walkable.
    if (!channel) return true;
    const auto it = m_channelStates.find(*channel);
    return it == m_channelStates.end() || it->second;
}

std::shared_ptr<OVVoxelObject> OVVoxelFloorMap::GetVoxelByDesignType(float x, float y, std::int32_t designType) const {
    if (!m_Objects) return nullptr;
    // A ladder's footprint alone is not enough: the cell must also carry the ladder bit. With no
    // map loaded the mask reads 0, so no ladder is found.
    if (designType == static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::LADDER) &&
        !(GetMapMaskByPos(x, y) & VOXEL_MASK_LADDER))
        return nullptr;
    return m_Objects->GetVoxelByDesignType(x, y, designType);
}

bool OVVoxelFloorMap::GetMapPosIsSafe(float x, float y) const {
    const std::int32_t m = GetMapMaskByPos(x, y);
    // Compared as a whole, not bit by bit, so any further flag, such as slope or channel, makes
    // the position unfit for putting something down.
    return m == VOXEL_MASK_WALKABLE || m == (VOXEL_MASK_WALKABLE | VOXEL_MASK_WATER);
}

bool OVVoxelFloorMap::PutDownObject(std::int32_t id, float x, float z) const {
    // Cells outside the map read as the edge cell; such a point must still make a whole number.
    constexpr float kLimit = 1e9f;
    if (!(std::fabs(x) < kLimit) || !(std::fabs(z) < kLimit)) return false;
    if (!GetMapPosIsSafe(x, z) || !m_Objects) return false;
    // The mask is tested at the exact point, but the object goes to the truncated one: (12.9, 4.2)
    // is put down at (12, 4).
    return m_Objects->PutDownMoveable(id, static_cast<std::int32_t>(x), static_cast<std::int32_t>(z));
}

bool OVVoxelFloorMap::IsOnDynamicVoxel(float x, float y) const {
    if (!m_floorMapData || m_dynamicFlagData.empty()) return false;
    std::int32_t mapX = 0, mapY = 0;
    if (!MapPos(x, y, mapX, mapY)) return false;
    return m_dynamicFlagData[static_cast<std::size_t>(GetRealIndex(mapX, mapY))] != 0;
}

// Rebuilds the flags from scratch, so cells that a moving object has left are cleared. Without
// m_Objects all flags remain 0.
void OVVoxelFloorMap::CheckDynamicFlagData() {
    if (!m_floorMapData) return;
    const std::int32_t sx = m_floorMapData->mapSizeX, sy = m_floorMapData->mapSizeY;
    m_dynamicFlagData.assign(static_cast<std::size_t>(sx) * static_cast<std::size_t>(sy) + 1, 0);
    if (!m_Objects) return;
    std::vector<Footprint> footprints;
    m_Objects->GetDynamicFootprints(footprints);
    // Cells outside the map land on its edge through the clamped index, so the loops can run
    // over the rectangle clamped into the map: the same cells, and bounded by the map.
    auto span = [](std::int32_t start, std::int32_t size, std::int32_t limit, std::int32_t& lo, std::int32_t& hi) {
        if (size <= 0) return false;
        // Computed in 64 bits so that a large start plus size cannot overflow. With a limit of
        // 100, start 98 and size 5 give last = 102 and the range 98 to 99; start -2 and size 4
        // give 0 to 1.
        const std::int64_t last = static_cast<std::int64_t>(start) + size - 1;
        lo = static_cast<std::int32_t>(std::clamp<std::int64_t>(start, 0, limit - 1));
        hi = static_cast<std::int32_t>(std::clamp<std::int64_t>(last, 0, limit - 1));
        return true;
    };
    for (const Footprint& f : footprints) {
        std::int32_t x0, x1, y0, y1;
        if (!span(f.WorldX, f.SizeX, sx, x0, x1) || !span(f.WorldY, f.SizeY, sy, y0, y1)) continue;
        for (std::int32_t cy = y0; cy <= y1; ++cy)
            for (std::int32_t cx = x0; cx <= x1; ++cx)
                m_dynamicFlagData[static_cast<std::size_t>(GetRealIndex(cx, cy))] = 1;
    }
}

bool OVVoxelFloorMap::IsInEditArea(const std::string& editAreaName, float posX, float posY) const {
    if (editAreaName.empty()) return false;
    const auto it = editAreaBoundsDic.find(editAreaName);
    if (it == editAreaBoundsDic.end()) return false;
    const engine::Vector3 lo = it->second.min(), hi = it->second.max();
    // The second coordinate is compared with the bounds' z, and height is ignored. Points exactly
    // on the border count as outside.
    return lo.x < posX && posX < hi.x && lo.z < posY && posY < hi.z;
}

std::int32_t OVVoxelFloorMap::GetEditAreaMaskByPos(const std::string& editAreaName, std::int32_t posX,
                                                   std::int32_t posY) const {
    // Takes cell indices, not world coordinates; halving gives the cell's lower corner, so cell 7
    // is tested at 3.5. Since the border is excluded, an area beginning at 3.5 does not contain
    // that cell.
    if (!m_floorMapData || !IsInEditArea(editAreaName, posX * 0.5f, posY * 0.5f)) return 0;
    return GetMapMaskByMapPos(posX, posY) & VOXEL_MASK_EDIT;
}

bool OVVoxelFloorMap::IsInsideMap(float x, float y) const {
    return m_floorMapData && 0 < x && x < static_cast<float>(m_floorMapData->mapSizeX) && 0 < y &&
           y < static_cast<float>(m_floorMapData->mapSizeY);
}

void OVVoxelFloorMap::GetVailedPos(float& rx, float& rz) const {
    if (!m_floorMapData) return;
    rx = std::clamp(rx, 0.0f, static_cast<float>(m_floorMapData->mapSizeX));
    rz = std::clamp(rz, 0.0f, static_cast<float>(m_floorMapData->mapSizeY));
}

float OVVoxelFloorMap::FloorY() const {
    engine::GameObject* go = gameObject.Get();
    // A floor whose scene object is gone reports height 0.
    return go ? go->GetTransform()->position().y : 0.0f;
}
