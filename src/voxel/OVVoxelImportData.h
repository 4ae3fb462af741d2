#pragma once
// The authored records that build floors and chunks from data assets instead of the scene: a
// terrain's record with its floors, a floor's with its chunks, a chunk's with its placed objects,
// each node's attributes as a serial data record. They arrive as MS-NRBF streams (the root one
// of these classes, "Orvane.Voxel.OVVoxelFloorData" and its kin, in a library whose name begins
// with "Orvane"); the serial data classes are matched by their last name part, since their
// namespace varies between data sets. Null arrays read as empty, null entries are left out.

#include <cstdint>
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

}  // namespace OVVoxelImport
