#pragma once
// The authored records that build floors and chunks from data assets instead of the scene: a
// terrain's record with its floors, a floor's with its chunks, a chunk's with its placed objects,
// each node's attributes as a serial data record. They arrive as MS-NRBF streams (the root one
// of these classes, "Orvane.Voxel.OVVoxelFloorData" and its kin, in a library whose name begins
// with "Orvane"); the serial data classes are matched by their last name part, since their
// namespace varies between data sets. Null arrays read as empty, null entries are left out.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/serialization/NrbfGraph.h"
#include "voxel/OVSerialData.h"
#include "voxel/OVVoxelChunk.h"

struct OVVoxelFloorData {
    std::string floorName;
    std::shared_ptr<OVSerialData> floorData;
    std::vector<OVVoxelChunkData> chunkDatas;
};

struct OVVoxelTerrainData {
    std::shared_ptr<OVSerialData> terrainData;
    std::vector<OVVoxelFloorData> floorDatas;
};

namespace OVVoxelImport {

constexpr const char* TerrainClassName = "Orvane.Voxel.OVVoxelTerrainData";
constexpr const char* FloorClassName = "Orvane.Voxel.OVVoxelFloorData";
constexpr const char* ChunkClassName = "Orvane.Voxel.OVVoxelChunkData";
// What the writer names the serial data classes.
constexpr const char* SerialClassName = "Orvane.Voxel.OVSerialData";
constexpr const char* NumberClassName = "Orvane.Voxel.OVSerialNumberData";
constexpr const char* StringClassName = "Orvane.Voxel.OVSerialStringData";

template <class T>
struct Result {
    std::optional<T> data;
    std::string error;  // names the class or member at fault
    explicit operator bool() const { return data.has_value(); }
};

Result<OVVoxelTerrainData> ReadTerrainData(std::span<const std::uint8_t> bytes);
Result<OVVoxelFloorData> ReadFloorData(std::span<const std::uint8_t> bytes);
Result<OVVoxelChunkData> ReadChunkData(std::span<const std::uint8_t> bytes);

// The graphs the class library's formatter would write (for tools and tests).
engine::nrbf::Graph ToGraph(const OVVoxelFloorData& floor);
engine::nrbf::Graph ToGraph(const OVVoxelChunkData& chunk);

// Loads "voxel/{0}.bundle" for a node and hands the bytes of the text asset it holds (and the
// resource's name) to `bytes`, unless the node has been released or dropped by then.
using TextBytes = std::function<void(OVVoxelBase& node, std::span<const std::uint8_t> bytes, const std::string& res)>;
void LoadTextFile(OVVoxelBase& node, const std::string& name, TextBytes bytes);
void LogNoRecord(const char* what, const std::string& res, const std::string& error);

// The same for one authored record: the bytes read by `read`, then imported by the node's
// `import`; bytes that are no such record are logged ("the <what> file ... is no <what> record").
template <class Node, class Record>
void LoadRecordFile(Node& node, const std::string& name, const char* what,
                    Result<Record> (*read)(std::span<const std::uint8_t>), bool (Node::*import)(const Record&)) {
    LoadTextFile(node, name, [what, read, import](OVVoxelBase& self, auto bytes, const std::string& res) {
        const Result<Record> record = read(bytes);
        if (record)
            (static_cast<Node&>(self).*import)(*record.data);
        else
            LogNoRecord(what, res, record.error);
    });
}

}  // namespace OVVoxelImport
