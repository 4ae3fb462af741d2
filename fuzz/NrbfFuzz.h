#pragma once
// One input of the MS-NRBF reader's fuzz target, shared with the test that replays its corpus.
// Oracles: a refusal always names its fault; a graph the reader yields is written back in every
// arrangement and reads again as the same graph (the objects the root reaches); and a graph
// that maps to a usable floor map imports and answers its cell queries; a graph that maps to a
// floor or chunk record writes back to a graph that maps to the same record.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelFloorMapData.h"
#include "voxel/OVVoxelImportData.h"

namespace ovfuzz {

// The library name a member type's id stands for in its graph ("" when the graph has none).
inline std::string LibraryName(const engine::nrbf::Graph& g, std::int32_t id) {
    const auto it = g.libraries.find(id);
    return it == g.libraries.end() ? std::string() : it->second;
}

inline bool SameType(const engine::nrbf::Graph& ga, const engine::nrbf::MemberType& a, const engine::nrbf::Graph& gb,
                     const engine::nrbf::MemberType& b) {
    return a.binary == b.binary && a.primitive == b.primitive && a.className == b.className &&
           (a.binary != engine::nrbf::BinaryType::Class ||
            LibraryName(ga, a.libraryId) == LibraryName(gb, b.libraryId));
}

// Every object the root reaches in `a` is in `b` with the same content, and `b` holds no other.
inline bool SameReachableGraph(const engine::nrbf::Graph& a, const engine::nrbf::Graph& b) {
    using engine::nrbf::Object;
    std::set<std::int32_t> seen{a.rootId};
    std::vector<std::int32_t> work{a.rootId};
    while (!work.empty()) {
        const std::int32_t id = work.back();
        work.pop_back();
        const Object* x = a.Find(id);
        const Object* y = b.Find(id);
        if (!x || !y) return false;
        if (x->kind != y->kind || x->className != y->className || x->library != y->library ||
            x->memberNames != y->memberNames || x->values != y->values || x->raw != y->raw || x->text != y->text ||
            x->length != y->length || x->memberTypes.size() != y->memberTypes.size())
            return false;
        if (x->kind == Object::Kind::Array && !SameType(a, x->elementType, b, y->elementType)) return false;
        for (std::size_t i = 0; i < x->memberTypes.size(); ++i)
            if (!SameType(a, x->memberTypes[i], b, y->memberTypes[i])) return false;
        for (const auto& v : x->values)
            if (v.kind == engine::nrbf::Value::Kind::Reference && seen.insert(v.ref).second) work.push_back(v.ref);
    }
    return a.rootId == b.rootId && b.objects.size() == seen.size();
}

inline bool SameSerial(const std::shared_ptr<OVSerialData>& a, const std::shared_ptr<OVSerialData>& b) {
    if (!a || !b) return !a && !b;
    return a->ToJson() == b->ToJson();
}

inline bool SameChunk(const OVVoxelChunkData& a, const OVVoxelChunkData& b) {
    if (a.chunkName != b.chunkName || !SameSerial(a.chunkData, b.chunkData) ||
        a.objectDatas.size() != b.objectDatas.size())
        return false;
    for (std::size_t i = 0; i < a.objectDatas.size(); ++i)
        if (!SameSerial(a.objectDatas[i], b.objectDatas[i])) return false;
    return true;
}

// The floor and chunk records: a refusal names its fault; a record read writes back (through the
// writer's graph) and reads again as the same record.
inline void ImportRecordsInput(std::span<const std::uint8_t> bytes) {
    const auto floor = OVVoxelImport::ReadFloorData(bytes);
    if (!floor && floor.error.empty()) std::abort();
    if (floor) {
        const engine::nrbf::WriteResult w = engine::nrbf::Write(OVVoxelImport::ToGraph(*floor.data));
        const auto back = w ? OVVoxelImport::ReadFloorData(w.bytes) : decltype(floor){};
        if (!back || back.data->floorName != floor.data->floorName ||
            !SameSerial(back.data->floorData, floor.data->floorData) ||
            back.data->chunkDatas.size() != floor.data->chunkDatas.size())
            std::abort();
        for (std::size_t i = 0; i < floor.data->chunkDatas.size(); ++i)
            if (!SameChunk(back.data->chunkDatas[i], floor.data->chunkDatas[i])) std::abort();
    }
    const auto chunk = OVVoxelImport::ReadChunkData(bytes);
    if (!chunk && chunk.error.empty()) std::abort();
    if (chunk) {
        const engine::nrbf::WriteResult w = engine::nrbf::Write(OVVoxelImport::ToGraph(*chunk.data));
        const auto back = w ? OVVoxelImport::ReadChunkData(w.bytes) : decltype(chunk){};
        if (!back || !SameChunk(*back.data, *chunk.data)) std::abort();
    }
    const auto terrain = OVVoxelImport::ReadTerrainData(bytes);
    if (!terrain && terrain.error.empty()) std::abort();
}

inline void NrbfReaderInput(const std::uint8_t* data, std::size_t size) {
    using engine::nrbf::WriteOptions;
    const engine::nrbf::ReadResult r = engine::nrbf::Read(std::span(data, size));
    if (!r) {
        if (r.error.empty()) std::abort();
        return;
    }
    for (const WriteOptions& o :
         {WriteOptions{WriteOptions::Order::AfterReferrers, 2}, WriteOptions{WriteOptions::Order::BeforeReferrers, -1},
          WriteOptions{WriteOptions::Order::Inline, 7, true}}) {
        const engine::nrbf::WriteResult w = engine::nrbf::Write(*r.graph, o);
        if (!w) std::abort();
        const engine::nrbf::ReadResult back = engine::nrbf::Read(w.bytes);
        if (!back || !SameReachableGraph(*r.graph, *back.graph)) std::abort();
    }
    ImportRecordsInput(std::span(data, size));
    const OVVoxelFloorMapData::Result map = OVVoxelFloorMapData::FromGraph(*r.graph);
    if (!map || !map.map->CheckUsable().empty()) return;
    OVVoxelFloorMap floor;
    if (!floor.ImportFloorMapData(std::make_shared<const OVVoxelFloorMapData>(*map.map))) std::abort();
    float h = 0;
    const float sx = map.map->mapSizeX * 0.5f, sy = map.map->mapSizeY * 0.5f;
    for (float x : {-0.3f, 0.0f, 0.26f, sx * 0.5f, sx, sx + 0.6f})
        for (float z : {-0.3f, 0.0f, 0.74f, sy * 0.5f, sy, sy + 0.6f}) {
            floor.GetHeightByPos(x, z, h);
            floor.GetMapWalkableByPos(x, z);
            floor.GetMapPosIsSafe(x, z);
        }
    floor.CheckDynamicFlagData();
}

}  // namespace ovfuzz
