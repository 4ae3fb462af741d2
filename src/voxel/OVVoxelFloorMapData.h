#pragma once
// The floor map record and its element records, and the typed mapping between them and the
// MS-NRBF graph a floor's data asset holds. Classes are told by their full names
// ("Orvane.Voxel.OVVoxelFloorMapData" and its records) in a library whose name begins with
// "Orvane"; members by their names and declared types, whatever their order or arrangement.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/serialization/NrbfGraph.h"
#include "engine/serialization/NrbfWriter.h"

struct OVVoxelChannelData {
    std::int32_t designID = 0, worldX = 0, worldY = 0, sizeX = 0, sizeY = 0, channelDefOpen = 0, channelFunction = 0;
    bool operator==(const OVVoxelChannelData&) const = default;
};

struct OVVoxelCarrierDockData {
    std::int32_t designID = 0, worldX = 0, worldY = 0, sizeX = 0, sizeY = 0;
    float dockStartTime = 0, dockEndTime = 0;
    bool operator==(const OVVoxelCarrierDockData&) const = default;
};

// An array of records as the stream carries it: absent (null), or entries that may be null.
template <class T>
using OVVoxelRecordArray = std::optional<std::vector<std::optional<T>>>;

struct OVVoxelCarrierData {
    std::int32_t designID = 0, carrierDefOpen = 0;
    float animeLength = 0;
    OVVoxelRecordArray<OVVoxelCarrierDockData> mapCarrierDocks;
    bool operator==(const OVVoxelCarrierData&) const = default;
};

struct OVVoxelLadderData {
    std::int32_t designID = 0, lowX = 0, lowY = 0, highX = 0, highY = 0, defOpen = 0;
    bool operator==(const OVVoxelLadderData&) const = default;
};

struct OVVoxelFloorMapResult;

struct OVVoxelFloorMapData {
    std::int32_t mapSizeX = 0, mapSizeY = 0;
    std::vector<std::int32_t> mapMaskTables;
    std::vector<float> mapHeightTables;
    OVVoxelRecordArray<OVVoxelChannelData> mapChannels;
    OVVoxelRecordArray<OVVoxelCarrierData> mapCarriers;
    OVVoxelRecordArray<OVVoxelLadderData> mapLadders;
    bool operator==(const OVVoxelFloorMapData&) const = default;

    static constexpr const char* ClassName = "Orvane.Voxel.OVVoxelFloorMapData";
    static constexpr const char* ChannelClassName = "Orvane.Voxel.OVVoxelChannelData";
    static constexpr const char* CarrierClassName = "Orvane.Voxel.OVVoxelCarrierData";
    static constexpr const char* DockClassName = "Orvane.Voxel.OVVoxelCarrierDockData";
    static constexpr const char* LadderClassName = "Orvane.Voxel.OVVoxelLadderData";
    // The library the writer names unless told otherwise.
    static constexpr const char* DefaultLibrary = "Orvane.Voxel, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

    // The record of a graph whose root is a floor map. Errors name the class or member at fault.
    using Result = OVVoxelFloorMapResult;
    static Result FromGraph(const engine::nrbf::Graph& graph);
    // Reads an MS-NRBF stream and maps it.
    static Result Read(std::span<const std::uint8_t> bytes);
    // The map as a usable floor: sizes above 0 whose product fits, tables of at least
    // mapSizeX × mapSizeY entries. Empty when fine, else what is wrong.
    std::string CheckUsable() const;

    engine::nrbf::Graph ToGraph(const std::string& library = DefaultLibrary) const;
    engine::nrbf::WriteResult Write(const engine::nrbf::WriteOptions& options = {},
                                    const std::string& library = DefaultLibrary) const;
};

struct OVVoxelFloorMapResult {
    std::optional<OVVoxelFloorMapData> map;
    std::string error;
    explicit operator bool() const { return map.has_value(); }
};
