/*
 * Reads a floor map from JSON text and packs it into MS-NRBF bytes. Parse lets the JSON library
 * build a document, Map walks it with the strict helpers of Reader, and the finished record must
 * then pass CheckUsable. A helper that meets a bad value throws Bad with the path of the field,
 * which Parse turns into an error string. Pack is Parse followed by the record's own Write, so an
 * unusable map is never packed.
 */
#include "voxel/OVVoxelFloorMapJson.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace OVVoxelFloorMapJson {

namespace {

using nlohmann::json;

// A fault in the source: the path of the field and the rest of the sentence. The two join into
// texts such as "mapChannels[2].sizeX is missing"; the path is empty for the root.
struct Bad {
    std::string field;
    std::string what;
};

class Reader {
public:
    // Checks that the object holds only the known keys.
    static void Keys(const json& o, const std::string& where, std::initializer_list<const char*> known) {
        if (!o.is_object()) throw Bad{where, "must be an object"};
        std::set<std::string> names(known.begin(), known.end());
        // Refusing unknown keys catches misspellings. Without this, a misspelt "mapLadders" would
        // pass as an absent array and the ladders would be lost without an error.
        for (const auto& [k, v] : o.items())
            if (!names.count(k)) throw Bad{where.empty() ? k : where + "." + k, "is not a member of the record"};
    }
    // There is no default for a missing number, so each integer member has to be written out, even
    // when it is 0.
    static std::int32_t Int(const json& o, const std::string& where, const char* key) {
        const std::string field = where.empty() ? key : where + "." + key;
        const auto it = o.find(key);
        if (it == o.end()) throw Bad{field, "is missing"};
        return Int32(*it, field);
    }
    static std::int32_t Int32(const json& v, const std::string& field) {
        // The test is on how the number is written: 1.0 is stored as a floating-point value and
        // refused, although it is whole.
        if (!v.is_number_integer()) throw Bad{field, "must be an integer"};
        // Unsigned values are compared as unsigned, since 18446744073709551615 read as a signed
        // 64-bit number would become -1 and pass the range test. Negative numbers are stored
        // signed and take the other branch.
        if (v.is_number_unsigned()
                ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                : (v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                   v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
            throw Bad{field, "does not fit a 32-bit integer"};
        return static_cast<std::int32_t>(v.get<std::int64_t>());
    }
    static float Float(const json& v, const std::string& field) {
        if (!v.is_number()) throw Bad{field, "must be a number"};
        const double d = v.get<double>();
        // The test is made after narrowing: 1e39 is finite as a double but becomes infinite as a
        // float, so it is refused. Mere rounding, as with 0.1, is accepted. Whole numbers such as
        // 3 are accepted too.
        if (!std::isfinite(static_cast<float>(d))) throw Bad{field, "does not fit a 32-bit float"};
        return static_cast<float>(d);
    }
    static float Float(const json& o, const std::string& where, const char* key) {
        const std::string field = where.empty() ? key : where + "." + key;
        const auto it = o.find(key);
        if (it == o.end()) throw Bad{field, "is missing"};
        return Float(*it, field);
    }
    template <class T, class F>
    static OVVoxelRecordArray<T> Records(const json& o, const std::string& where, const char* key, F one) {
        const std::string field = where.empty() ? key : where + "." + key;
        const auto it = o.find(key);
        // A missing key and a null both give an absent array, while [] gives a present array with
        // no entries.
        if (it == o.end() || it->is_null()) return std::nullopt;
        if (!it->is_array()) throw Bad{field, "must be a list of records or null"};
        std::vector<std::optional<T>> out;
        // The index becomes part of the path handed to `one`, so nested faults name their exact
        // place, such as "mapCarriers[0].mapCarrierDocks[1].sizeX". Null entries are kept, so
        // positions do not shift.
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            if (e.is_null())
                out.emplace_back(std::nullopt);
            else
                out.emplace_back(one(e, field + "[" + std::to_string(i) + "]"));
        }
        return out;
    }
};

OVVoxelFloorMapData Map(const json& root) {
    using R = Reader;
    R::Keys(root, "",
            {"mapSizeX", "mapSizeY", "mapMaskTables", "mapHeightTables", "mapChannels", "mapCarriers", "mapLadders"});
    OVVoxelFloorMapData d;
    d.mapSizeX = R::Int(root, "", "mapSizeX");
    d.mapSizeY = R::Int(root, "", "mapSizeY");
    // Unlike the record arrays, both tables are required; a missing or null one is an error.
    for (const char* key : {"mapMaskTables", "mapHeightTables"}) {
        const auto it = root.find(key);
        if (it == root.end() || !it->is_array()) throw Bad{key, "must be a list of numbers"};
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string field = std::string(key) + "[" + std::to_string(i) + "]";
            // The fourth letter tells the two keys apart: "mapMaskTables" has M there and
            // "mapHeightTables" has H. Another key added to this loop would need a different test.
            if (key[3] == 'M')
                d.mapMaskTables.push_back(R::Int32((*it)[i], field));
            else
                d.mapHeightTables.push_back(R::Float((*it)[i], field));
        }
    }
    d.mapChannels = R::Records<OVVoxelChannelData>(root, "", "mapChannels", [](const json& c, const std::string& w) {
        R::Keys(c, w, {"designID", "worldX", "worldY", "sizeX", "sizeY", "channelDefOpen", "channelFunction"});
        return OVVoxelChannelData{R::Int(c, w, "designID"),       R::Int(c, w, "worldX"),
                                  R::Int(c, w, "worldY"),         R::Int(c, w, "sizeX"),
                                  R::Int(c, w, "sizeY"),          R::Int(c, w, "channelDefOpen"),
                                  R::Int(c, w, "channelFunction")};
    });
    d.mapCarriers = R::Records<OVVoxelCarrierData>(root, "", "mapCarriers", [](const json& c, const std::string& w) {
        R::Keys(c, w, {"designID", "carrierDefOpen", "animeLength", "mapCarrierDocks"});
        OVVoxelCarrierData r{R::Int(c, w, "designID"), R::Int(c, w, "carrierDefOpen"), R::Float(c, w, "animeLength"),
                             std::nullopt};
        // The carrier's path `w` is passed on as the parent, so dock faults are reported beneath
        // their carrier.
        r.mapCarrierDocks =
            R::Records<OVVoxelCarrierDockData>(c, w, "mapCarrierDocks", [](const json& k, const std::string& kw) {
                R::Keys(k, kw, {"designID", "worldX", "worldY", "sizeX", "sizeY", "dockStartTime", "dockEndTime"});
                return OVVoxelCarrierDockData{R::Int(k, kw, "designID"),     R::Int(k, kw, "worldX"),
                                              R::Int(k, kw, "worldY"),       R::Int(k, kw, "sizeX"),
                                              R::Int(k, kw, "sizeY"),        R::Float(k, kw, "dockStartTime"),
                                              R::Float(k, kw, "dockEndTime")};
            });
        return r;
    });
    d.mapLadders = R::Records<OVVoxelLadderData>(root, "", "mapLadders", [](const json& c, const std::string& w) {
        R::Keys(c, w, {"designID", "lowX", "lowY", "highX", "highY", "defOpen"});
        return OVVoxelLadderData{R::Int(c, w, "designID"), R::Int(c, w, "lowX"),  R::Int(c, w, "lowY"),
                                 R::Int(c, w, "highX"),    R::Int(c, w, "highY"), R::Int(c, w, "defOpen")};
    });
    return d;
}

}  // namespace

std::optional<OVVoxelFloorMapData> Parse(std::string_view text, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        error = "the floor map is not valid JSON";
        return std::nullopt;
    }
    try {
        OVVoxelFloorMapData d = Map(root);
        // Well-formed JSON can still describe no floor, for instance a 2 x 2 map with three masks,
        // so the check runs before the record is handed out.
        if (const std::string bad = d.CheckUsable(); !bad.empty()) {
            error = bad;
            return std::nullopt;
        }
        return d;
    } catch (const Bad& b) {
        error = b.field.empty() ? b.what : b.field + " " + b.what;
        // Errors raised by the JSON library itself while values are read are reported the same
        // way, not thrown at the caller.
        return std::nullopt;
    } catch (const json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

// On failure `error` is set and `packed` is left as it was, since the bytes are moved in only
// after writing has succeeded.
bool Pack(const std::vector<std::uint8_t>& source, std::vector<std::uint8_t>& packed, std::string& error) {
    const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
    const std::optional<OVVoxelFloorMapData> map = Parse(text, error);
    if (!map) return false;
    engine::nrbf::WriteResult w = map->Write();
    if (!w) {
        error = w.error;
        return false;
    }
    packed = std::move(w.bytes);
    return true;
}

}  // namespace OVVoxelFloorMapJson
