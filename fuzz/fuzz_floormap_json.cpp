// The floor map's JSON source form (what `ovbundle pack` turns into a floor's data asset) on
// hostile text. A text the reader refuses names its fault and the packer refuses it too; a text
// it takes packs to MS-NRBF bytes that read back as the same record, in every arrangement the
// writer has, and the map imports and answers its cell queries: every cell of the map reads the
// mask its table holds, heights are finite, and the cells under the floor's dynamic objects (here
// the channels' rectangles) are flagged as dynamic.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelFloorMapData.h"
#include "voxel/OVVoxelFloorMapJson.h"

namespace {

// The floor's chunks as the channels of its own map describe them: each channel record is a
// placed channel object over its rectangle, and a dynamic one as well.
class ChannelObjects final : public OVVoxelFloorMap::Objects {
public:
    explicit ChannelObjects(const OVVoxelFloorMapData& map) {
        if (!map.mapChannels) return;
        for (const auto& c : *map.mapChannels)
            if (c) m_Channels.push_back(*c);
    }
    std::optional<std::int32_t> GetChannelDesignID(float x, float z) const override {
        for (const OVVoxelChannelData& c : m_Channels) {
            const double cx = std::floor(double(x) * 2), cz = std::floor(double(z) * 2);
            if (cx >= c.worldX && cx < double(c.worldX) + c.sizeX && cz >= c.worldY && cz < double(c.worldY) + c.sizeY)
                return c.designID;
        }
        return std::nullopt;
    }
    void GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>& out) const override {
        for (const OVVoxelChannelData& c : m_Channels) out.push_back({c.worldX, c.worldY, c.sizeX, c.sizeY});
    }
    const std::vector<OVVoxelChannelData>& channels() const { return m_Channels; }

private:
    std::vector<OVVoxelChannelData> m_Channels;
};

void Query(const OVVoxelFloorMapData& map) {
    OVVoxelFloorMap floor;
    OVFUZZ_CHECK(floor.ImportFloorMapData(std::make_shared<const OVVoxelFloorMapData>(map)));
    auto objects = std::make_shared<ChannelObjects>(map);
    floor.SetObjects(objects);
    floor.CheckDynamicFlagData();

    const std::int32_t sx = map.mapSizeX, sy = map.mapSizeY;
    // Every cell of a small map, and a band along the edges of a large one.
    const std::int64_t cells = std::int64_t(sx) * sy;
    for (std::int32_t y = 0; y < sy; ++y) {
        for (std::int32_t x = 0; x < sx; ++x) {
            if (cells > 4096 && x > 2 && x < sx - 3 && y > 2 && y < sy - 3) continue;
            const std::size_t i = std::size_t(x) + std::size_t(sx) * std::size_t(y);
            OVFUZZ_CHECK(floor.GetRealIndex(x, y) == std::int32_t(i));
            OVFUZZ_CHECK(floor.GetMapMaskByMapPos(x, y) == map.mapMaskTables[i]);
            const float wx = x * 0.5f + 0.25f, wz = y * 0.5f + 0.25f;
            OVFUZZ_CHECK(floor.GetMapMaskByPos(wx, wz) == map.mapMaskTables[i]);
            float h = 0;
            OVFUZZ_CHECK(floor.GetHeightByPos(wx, wz, h));
            OVFUZZ_CHECK(std::isfinite(h));
            floor.GetMapWalkableByPos(wx, wz);
            floor.GetMapPosIsSafe(wx, wz);
        }
    }
    // Points beyond the map, on its edges and far away read the edge cells without faulting.
    const float fx = sx * 0.5f, fz = sy * 0.5f;
    for (float x : {-1e30f, -0.3f, 0.0f, 0.26f, fx * 0.5f, fx, fx + 0.6f, 3e9f, 1e30f, INFINITY, NAN})
        for (float z : {-1e30f, -0.3f, 0.0f, 0.74f, fz * 0.5f, fz, fz + 0.6f, -3e9f, INFINITY}) {
            float h = 0;
            if (floor.GetHeightByPos(x, z, h)) OVFUZZ_CHECK(std::isfinite(h));
            const std::int32_t mask = floor.GetMapMaskByPos(x, z);
            (void)mask;
            floor.GetMapWalkableByPos(x, z);
            floor.GetMapPosIsSafe(x, z);
            floor.IsOnDynamicVoxel(x, z);
            floor.IsInsideMap(x, z);
            floor.PutDownObject(1, x, z);
            float rx = x, rz = z;
            floor.GetVailedPos(rx, rz);
            if (std::isfinite(x) && std::isfinite(z)) OVFUZZ_CHECK(std::isfinite(rx) && std::isfinite(rz));
            floor.GetVoxelByDesignType(x, z, 1);
        }
    // The cells a channel covers inside the map are dynamic (a corner of each rectangle is
    // looked at).
    for (const OVVoxelChannelData& c : objects->channels()) {
        floor.IsChannelOpen(c.designID);
        if (c.sizeX <= 0 || c.sizeY <= 0) continue;
        const std::int64_t x0 = std::max<std::int64_t>(c.worldX, 0), y0 = std::max<std::int64_t>(c.worldY, 0);
        const std::int64_t x1 = std::min<std::int64_t>({std::int64_t(c.worldX) + c.sizeX, sx, x0 + 3});
        const std::int64_t y1 = std::min<std::int64_t>({std::int64_t(c.worldY) + c.sizeY, sy, y0 + 3});
        for (std::int64_t y = y0; y < y1; ++y)
            for (std::int64_t x = x0; x < x1; ++x)
                OVFUZZ_CHECK(floor.IsOnDynamicVoxel(x * 0.5f + 0.25f, y * 0.5f + 0.25f));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<OVVoxelFloorMapData> map = OVVoxelFloorMapJson::Parse(text, error);
    std::vector<std::uint8_t> packed;
    std::string packError;
    const bool packs = OVVoxelFloorMapJson::Pack(std::vector<std::uint8_t>(data, data + size), packed, packError);
    OVFUZZ_CHECK(packs == map.has_value());
    if (!map) {
        OVFUZZ_CHECK(!error.empty() && !packError.empty());
        return 0;
    }
    OVFUZZ_CHECK(map->CheckUsable().empty());

    const OVVoxelFloorMapData::Result back = OVVoxelFloorMapData::Read(packed);
    OVFUZZ_CHECK(back && *back.map == *map);
    using engine::nrbf::WriteOptions;
    for (const WriteOptions& o :
         {WriteOptions{WriteOptions::Order::BeforeReferrers, 5}, WriteOptions{WriteOptions::Order::Inline, 1, true}}) {
        const engine::nrbf::WriteResult w = map->Write(o);
        OVFUZZ_CHECK(w);
        const OVVoxelFloorMapData::Result again = OVVoxelFloorMapData::Read(w.bytes);
        OVFUZZ_CHECK(again && *again.map == *map);
    }
    Query(*map);
    return 0;
}
