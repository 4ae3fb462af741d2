#pragma once
// The source form of a floor map that bundles are packed from: one JSON object whose keys are
// the record's member names ("mapSizeX", "mapSizeY", "mapMaskTables", "mapHeightTables",
// "mapChannels", "mapCarriers", "mapLadders"; element records likewise, "mapCarrierDocks"
// inside a carrier). Absent record arrays and null ones stay absent; null entries stay null.
// `ovbundle pack` turns such a file, named by a text object's "floorMap", into the MS-NRBF bytes
// a floor's data asset holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "voxel/OVVoxelFloorMapData.h"

namespace OVVoxelFloorMapJson {

// The record from JSON text; none, with the field at fault, when the text is malformed, a
// field is unknown or of the wrong type, or the map is not usable.
std::optional<OVVoxelFloorMapData> Parse(std::string_view text, std::string& error);
// JSON text to MS-NRBF bytes (the packer of the "floorMap" field).
bool Pack(const std::vector<std::uint8_t>& source, std::vector<std::uint8_t>& packed, std::string& error);

}  // namespace OVVoxelFloorMapJson
