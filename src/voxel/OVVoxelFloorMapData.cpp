/*
 * Converts the floor map record to and from an MS-NRBF object graph, and checks whether a record
 * can serve as a floor. Reading goes from bytes to a graph, then through Mapper, which throws a
 * MapFault at the first mismatch; FromGraph turns that into error text. Writing runs the other
 * way: GraphBuilder numbers and links the objects, and the stream writer encodes the result.
 * Neither direction calls CheckUsable, so a record that reads without error may still have sizes
 * or tables a floor cannot use.
 */
#include "voxel/OVVoxelFloorMapData.h"

#include <cstring>
#include <limits>

#include "engine/serialization/NrbfReader.h"
#include "voxel/OVVoxelNrbfMap.h"

namespace nrbf = engine::nrbf;

namespace {

using MapFault = OVVoxelNrbf::Fault;
using OVVoxelNrbf::Float;
using OVVoxelNrbf::Int;
using OVVoxelNrbf::Member;

// Turns a graph into the record. It keeps only a reference, so the graph must outlive it. A member
// of the wrong shape leaves through a MapFault, so a method that returns has read its whole value.
class Mapper {
public:
    explicit Mapper(const nrbf::Graph& g) : m_G(g) {}

    static const nrbf::Object& Class(const nrbf::Object* o, const char* name) { return OVVoxelNrbf::Class(o, name); }

    // A primitive array member; null reads as an empty table.
    template <class T>
    std::vector<T> Table(const nrbf::Object& o, const char* name, nrbf::PrimitiveType type) const {
        const nrbf::Value& v = Member(o, name);
        // An empty table is accepted here, but CheckUsable later refuses it, because a map of
        // positive size needs at least one entry.
        if (v.kind == nrbf::Value::Kind::Null) return {};
        const nrbf::Object* a = m_G.Deref(v);
        // The element type must match exactly because the raw bytes are copied straight into T
        // below; a Single array read as Int32 would give meaningless masks. A reference that
        // resolves to no object ends here too.
        if (!a || a->kind != nrbf::Object::Kind::Array || a->elementType.binary != nrbf::BinaryType::Primitive ||
            a->elementType.primitive != type)
            throw MapFault{o.className + "." + name + " is no array of " +
                           (type == nrbf::PrimitiveType::Int32 ? "Int32" : "Single")};
        std::vector<T> out(static_cast<std::size_t>(a->length));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes. Otherwise the bytes are copied without conversion: three Int32 entries take
        // 12 bytes.
        if (!out.empty()) std::memcpy(out.data(), a->raw.data(), out.size() * sizeof(T));
        return out;
    }

    // A record array member: absent when null, entries mapped by `one` (null entries stay null).
    template <class T, class F>
    OVVoxelRecordArray<T> Records(const nrbf::Object& o, const char* name, const char* element, F one) const {
        const nrbf::Value& v = Member(o, name);
        if (v.kind == nrbf::Value::Kind::Null) return std::nullopt;
        const nrbf::Object* a = m_G.Deref(v);
        // Entries of a record array are read from `values`, so an array of primitives is refused.
        // The array's declared element class is not compared; each entry that is not null goes
        // through Class with the expected name instead.
        if (!a || a->kind != nrbf::Object::Kind::Array || a->elementType.binary == nrbf::BinaryType::Primitive)
            throw MapFault{o.className + "." + name + " is no array of " + element};
        std::vector<std::optional<T>> out;
        out.reserve(a->values.size());
        for (const nrbf::Value& e : a->values) {
            // A null entry keeps its place, so the size and positions match the stream: A, null, B
            // gives three entries with the middle one unset.
            if (e.kind == nrbf::Value::Kind::Null) {
                out.emplace_back(std::nullopt);
                continue;
            }
            out.emplace_back(one(Class(m_G.Deref(e), element)));
        }
        return out;
    }

    // Reads the members by name, so their order in the stream does not matter. The first fault
    // abandons the whole record. The table lengths are not compared with the map sizes here.
    OVVoxelFloorMapData Map() const {
        const nrbf::Object& root = Class(m_G.Root(), OVVoxelFloorMapData::ClassName);
        OVVoxelFloorMapData d;
        d.mapSizeX = Int(root, "mapSizeX");
        d.mapSizeY = Int(root, "mapSizeY");
        d.mapMaskTables = Table<std::int32_t>(root, "mapMaskTables", nrbf::PrimitiveType::Int32);
        d.mapHeightTables = Table<float>(root, "mapHeightTables", nrbf::PrimitiveType::Single);
        d.mapChannels = Records<OVVoxelChannelData>(
            root, "mapChannels", OVVoxelFloorMapData::ChannelClassName, [](const nrbf::Object& c) {
                return OVVoxelChannelData{Int(c, "designID"),       Int(c, "worldX"), Int(c, "worldY"),
                                          Int(c, "sizeX"),          Int(c, "sizeY"),  Int(c, "channelDefOpen"),
                                          Int(c, "channelFunction")};
            });
        d.mapCarriers = Records<OVVoxelCarrierData>(
            root, "mapCarriers", OVVoxelFloorMapData::CarrierClassName, [this](const nrbf::Object& c) {
                OVVoxelCarrierData r{Int(c, "designID"), Int(c, "carrierDefOpen"), Float(c, "animeLength"),
                                     std::nullopt};
                // Docks are a record array inside a record, so the same Records call runs again
                // with the carrier as owner. This is why the outer lambda captures `this`:
                // resolving the dock references needs the graph.
                r.mapCarrierDocks = Records<OVVoxelCarrierDockData>(
                    c, "mapCarrierDocks", OVVoxelFloorMapData::DockClassName, [](const nrbf::Object& k) {
                        return OVVoxelCarrierDockData{
                            Int(k, "designID"), Int(k, "worldX"),          Int(k, "worldY"),       Int(k, "sizeX"),
                            Int(k, "sizeY"),    Float(k, "dockStartTime"), Float(k, "dockEndTime")};
                    });
                return r;
            });
        d.mapLadders = Records<OVVoxelLadderData>(
            root, "mapLadders", OVVoxelFloorMapData::LadderClassName, [](const nrbf::Object& c) {
                return OVVoxelLadderData{Int(c, "designID"), Int(c, "lowX"),  Int(c, "lowY"),
                                         Int(c, "highX"),    Int(c, "highY"), Int(c, "defOpen")};
            });
        return d;
    }

private:
    const nrbf::Graph& m_G;
};

// Builds the graph the class library's formatter would write: the root as object 1, the
// library as 2, further objects from 3 in the order they are met.
class GraphBuilder {
public:
    explicit GraphBuilder(const std::string& library) {
        m_G.rootId = 1;
        m_G.libraries[LibraryId] = library;
        m_Library = library;
    }

    // Starts a class object under the given id. Its library name is the same string that the
    // constructor registered under LibraryId.
    nrbf::Object& NewClass(std::int32_t id, const char* name) {
        nrbf::Object& o = m_G.objects[id];
        o.kind = nrbf::Object::Kind::Class;
        o.id = id;
        o.className = name;
        o.library = m_Library;
        return o;
    }
    std::int32_t NextId() { return m_Next++; }

    // Names, types and values are parallel lists: entry i of each describes member i. Adding
    // through this one place keeps them the same length, and the order of calls becomes the member
    // order.
    static void Add(nrbf::Object& o, const char* name, nrbf::MemberType t, nrbf::Value v) {
        o.memberNames.emplace_back(name);
        o.memberTypes.push_back(std::move(t));
        o.values.push_back(v);
    }
    static void Int(nrbf::Object& o, const char* name, std::int32_t v) {
        Add(o, name, nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32), nrbf::Value::Int32(v));
    }
    static void Float(nrbf::Object& o, const char* name, float v) {
        Add(o, name, nrbf::MemberType::Primitive(nrbf::PrimitiveType::Single), nrbf::Value::Single(v));
    }

    template <class T>
    void Table(std::int32_t owner, const char* name, const std::vector<T>& table, nrbf::PrimitiveType type) {
        // The id is taken before the array is filled, and the owner gets a reference to it. In
        // ToGraph the mask table thus becomes object 3 and the height table object 4.
        const std::int32_t id = NextId();
        Add(m_G.objects[owner], name, nrbf::MemberType::PrimitiveArray(type), nrbf::Value::Ref(id));
        nrbf::Object& a = m_G.objects[id];
        a.kind = nrbf::Object::Kind::Array;
        a.id = id;
        a.elementType = nrbf::MemberType::Primitive(type);
        a.length = static_cast<std::int32_t>(table.size());
        a.raw.resize(table.size() * sizeof(T));
        if (!table.empty()) std::memcpy(a.raw.data(), table.data(), a.raw.size());
    }

    template <class T, class F>
    void Records(std::int32_t owner, const char* name, const char* element, const OVVoxelRecordArray<T>& records,
                 F one) {
        const nrbf::MemberType type = nrbf::MemberType::Class(std::string(element) + "[]", LibraryId);
        // An absent array is written as a null member and uses up no id, while an empty one
        // becomes a real array of length 0. This keeps the two apart when the graph is read back.
        if (!records) {
            Add(m_G.objects[owner], name, type, nrbf::Value::Null());
            return;
        }
        const std::int32_t id = NextId();
        Add(m_G.objects[owner], name, type, nrbf::Value::Ref(id));
        {
            nrbf::Object& a = m_G.objects[id];
            a.kind = nrbf::Object::Kind::Array;
            a.id = id;
            a.elementType = nrbf::MemberType::Class(element, LibraryId);
            a.length = static_cast<std::int32_t>(records->size());
        }
        // Entries first get their ids, then their objects, so ids follow the formatter's order.
        std::vector<nrbf::Value> entries;
        // If the array is object 5 and holds A, null, B, then A gets 6, B gets 7 and the null
        // takes no id.
        for (const auto& r : *records) entries.push_back(r ? nrbf::Value::Ref(NextId()) : nrbf::Value::Null());
        m_G.objects[id].values = entries;
        // Filling starts only after all entries are numbered, so arrays nested in an entry get
        // later ids. With two carriers numbered 6 and 7, the dock array of the first becomes 8.
        for (std::size_t i = 0; i < records->size(); ++i)
            if ((*records)[i]) one(NewClass(entries[i].ref, element).id, *(*records)[i]);
    }

    // Moves the graph out, so this must be the last call on the builder.
    nrbf::Graph Take() { return std::move(m_G); }
    nrbf::Object& At(std::int32_t id) { return m_G.objects[id]; }

    static constexpr std::int32_t LibraryId = 2;

private:
    nrbf::Graph m_G;
    std::string m_Library;
    std::int32_t m_Next = 3;
};

}  // namespace

// The map is assigned only once Map has returned, so a fault leaves it unset and never half
// filled. Only MapFault is caught; other exceptions pass to the caller.
OVVoxelFloorMapData::Result OVVoxelFloorMapData::FromGraph(const nrbf::Graph& graph) {
    Result r;
    try {
        r.map = Mapper(graph).Map();
    } catch (const MapFault& f) {
        r.error = f.text;
    }
    return r;
}

// A stream that cannot be parsed returns the stream reader's error, and one that parses but holds
// the wrong record returns the mapping error.
OVVoxelFloorMapData::Result OVVoxelFloorMapData::Read(std::span<const std::uint8_t> bytes) {
    const nrbf::ReadResult g = nrbf::Read(bytes);
    if (!g) return Result{std::nullopt, g.error};
    return FromGraph(*g.graph);
}

// The sizes are tested first, because the table checks rely on a positive cell count. Only the
// first problem found is reported.
std::string OVVoxelFloorMapData::CheckUsable() const {
    if (mapSizeX <= 0 || mapSizeY <= 0)
        return "the map size " + std::to_string(mapSizeX) + " x " + std::to_string(mapSizeY) + " is not positive";
    // The product is formed in 64 bits, since 65536 x 65536 is 4294967296 and does not fit an
    // int32. A map of 46340 x 46340 (2147395600 cells) passes the limit below, while 46341 x 46341
    // (2147488281) is refused.
    const std::int64_t cells = static_cast<std::int64_t>(mapSizeX) * mapSizeY;
    // The flag grid holds one spare entry, and every index is an int32.
    if (cells >= std::numeric_limits<std::int32_t>::max())
        return "the map size " + std::to_string(mapSizeX) + " x " + std::to_string(mapSizeY) + " is too large";
    // Tables may be longer than the map but not shorter: a 10 x 4 map needs 40 entries, so 39 are
    // refused and 41 pass.
    if (static_cast<std::int64_t>(mapMaskTables.size()) < cells)
        return "the mask table holds " + std::to_string(mapMaskTables.size()) + " of " + std::to_string(cells) +
               " cells";
    if (static_cast<std::int64_t>(mapHeightTables.size()) < cells)
        return "the height table holds " + std::to_string(mapHeightTables.size()) + " of " + std::to_string(cells) +
               " cells";
    return {};
}

// The order of the calls fixes both the member order and the object ids, so moving one changes the
// written stream. The member names must match those Mapper asks for, or the result cannot be read
// back.
nrbf::Graph OVVoxelFloorMapData::ToGraph(const std::string& library) const {
    GraphBuilder b(library);
    nrbf::Object& root = b.NewClass(1, ClassName);
    GraphBuilder::Int(root, "mapSizeX", mapSizeX);
    GraphBuilder::Int(root, "mapSizeY", mapSizeY);
    b.Table(1, "mapMaskTables", mapMaskTables, nrbf::PrimitiveType::Int32);
    b.Table(1, "mapHeightTables", mapHeightTables, nrbf::PrimitiveType::Single);
    b.Records(1, "mapChannels", ChannelClassName, mapChannels, [&b](std::int32_t id, const OVVoxelChannelData& c) {
        nrbf::Object& o = b.At(id);
        GraphBuilder::Int(o, "designID", c.designID);
        GraphBuilder::Int(o, "worldX", c.worldX);
        GraphBuilder::Int(o, "worldY", c.worldY);
        GraphBuilder::Int(o, "sizeX", c.sizeX);
        GraphBuilder::Int(o, "sizeY", c.sizeY);
        GraphBuilder::Int(o, "channelDefOpen", c.channelDefOpen);
        GraphBuilder::Int(o, "channelFunction", c.channelFunction);
    });
    b.Records(1, "mapCarriers", CarrierClassName, mapCarriers, [&b](std::int32_t id, const OVVoxelCarrierData& c) {
        {
            nrbf::Object& o = b.At(id);
            GraphBuilder::Int(o, "designID", c.designID);
            GraphBuilder::Int(o, "carrierDefOpen", c.carrierDefOpen);
            GraphBuilder::Float(o, "animeLength", c.animeLength);
        }
        // The carrier's own id is the owner here, so the dock array hangs from that carrier and
        // not from the root.
        b.Records(id, "mapCarrierDocks", DockClassName, c.mapCarrierDocks,
                  [&b](std::int32_t kid, const OVVoxelCarrierDockData& k) {
                      nrbf::Object& o = b.At(kid);
                      GraphBuilder::Int(o, "designID", k.designID);
                      GraphBuilder::Int(o, "worldX", k.worldX);
                      GraphBuilder::Int(o, "worldY", k.worldY);
                      GraphBuilder::Int(o, "sizeX", k.sizeX);
                      GraphBuilder::Int(o, "sizeY", k.sizeY);
                      GraphBuilder::Float(o, "dockStartTime", k.dockStartTime);
                      GraphBuilder::Float(o, "dockEndTime", k.dockEndTime);
                  });
    });
    b.Records(1, "mapLadders", LadderClassName, mapLadders, [&b](std::int32_t id, const OVVoxelLadderData& l) {
        nrbf::Object& o = b.At(id);
        GraphBuilder::Int(o, "designID", l.designID);
        GraphBuilder::Int(o, "lowX", l.lowX);
        GraphBuilder::Int(o, "lowY", l.lowY);
        GraphBuilder::Int(o, "highX", l.highX);
        GraphBuilder::Int(o, "highY", l.highY);
        GraphBuilder::Int(o, "defOpen", l.defOpen);
    });
    return b.Take();
}

// Encodes whatever the record holds, without a usability check; a caller that needs a usable floor
// must call CheckUsable first.
nrbf::WriteResult OVVoxelFloorMapData::Write(const nrbf::WriteOptions& options, const std::string& library) const {
    return nrbf::Write(ToGraph(library), options);
}
