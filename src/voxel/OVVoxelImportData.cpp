/*
 * Turns NRBF streams into terrain, floor and chunk records, and floor and chunk records back into
 * NRBF graphs. Reading runs top down: ReadRoot parses the bytes, then a Reader walks the graph
 * from its root and throws at the first member that does not fit, which ReadRoot turns into the
 * result's error text. Writing goes through a Builder that hands out object ids while members are
 * added, so the order of its calls fixes both the member order and the ids. Loading is
 * asynchronous and passes the bytes on only to a node that is still in use.
 */
#include "voxel/OVVoxelImportData.h"

#include <string_view>

#include "core/OVLogManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/serialization/NrbfReader.h"
#include "resources/OVAssetsManager.h"
#include "voxel/OVVoxelNrbfMap.h"

namespace nrbf = engine::nrbf;

namespace {

using ImportFault = OVVoxelNrbf::Fault;
using OVVoxelNrbf::Double;
using OVVoxelNrbf::Int;
using OVVoxelNrbf::Member;

// Holds the graph by reference, so the graph must outlive it. The records it returns own their
// texts and numbers and keep no pointer into the graph.
class Reader {
public:
    explicit Reader(const nrbf::Graph& g) : m_G(g) {}

    static const nrbf::Object& Class(const nrbf::Object* o, std::string_view name, bool byLastPart) {
        return OVVoxelNrbf::Class(o, name, byLastPart);
    }

    // A string member; null reads as the empty text.
    std::string Text(const nrbf::Object& o, const char* name) const {
        const nrbf::Value& v = Member(o, name);
        if (v.kind == nrbf::Value::Kind::Null) return {};
        const nrbf::Object* s = m_G.Deref(v);
        if (!s || s->kind != nrbf::Object::Kind::String) throw ImportFault{o.className + "." + name + " is no String"};
        return s->text;
    }

    // The non-null entries of a class array member (none when the member is null).
    std::vector<const nrbf::Object*> Entries(const nrbf::Object& o, const char* name, std::string_view element,
                                             bool byLastPart) const {
        // Positions in the result are not positions in the stream: an array of A, null, B comes
        // back as A, B, so an index must not be carried over.
        std::vector<const nrbf::Object*> out;
        const nrbf::Value& v = Member(o, name);
        if (v.kind == nrbf::Value::Kind::Null) return out;
        const nrbf::Object* a = m_G.Deref(v);
        // Only arrays of primitives are turned away here. For other arrays the declared element
        // type is not compared; each entry is checked by its own class name below.
        if (!a || a->kind != nrbf::Object::Kind::Array || a->elementType.binary == nrbf::BinaryType::Primitive)
            throw ImportFault{o.className + "." + name + " is no array of " + std::string(element)};
        for (const nrbf::Value& e : a->values)
            if (e.kind != nrbf::Value::Kind::Null) out.push_back(&Class(m_G.Deref(e), element, byLastPart));
        return out;
    }

    // A serial data member; null stays null.
    std::shared_ptr<OVSerialData> Serial(const nrbf::Object& o, const char* name) const {
        const nrbf::Value& v = Member(o, name);
        if (v.kind == nrbf::Value::Kind::Null) return nullptr;
        return SerialOf(Class(m_G.Deref(v), OVVoxelImport::SerialClassName, true));
    }

    // Each entry is made with make_shared, so the lists built here hold no null pointers.
    // Builder::Serial counts on that, since it dereferences every entry without a test.
    std::shared_ptr<OVSerialData> SerialOf(const nrbf::Object& s) const {
        auto d = std::make_shared<OVSerialData>();
        d->classType = Int(s, "classType");
        for (const nrbf::Object* n : Entries(s, "numberDatas", OVVoxelImport::NumberClassName, true))
            d->numberDatas.push_back(std::make_shared<OVSerialNumberData>(Int(*n, "VarType"), Double(*n, "VarValue")));
        for (const nrbf::Object* t : Entries(s, "stringDatas", OVVoxelImport::StringClassName, true))
            d->stringDatas.push_back(std::make_shared<OVSerialStringData>(Int(*t, "VarType"), Text(*t, "VarValue")));
        return d;
    }

    OVVoxelChunkData Chunk(const nrbf::Object& c) const {
        OVVoxelChunkData d;
        d.chunkName = Text(c, "chunkName");
        d.chunkData = Serial(c, "chunkData");
        for (const nrbf::Object* s : Entries(c, "objectDatas", OVVoxelImport::SerialClassName, true))
            d.objectDatas.push_back(SerialOf(*s));
        return d;
    }

    OVVoxelFloorData Floor(const nrbf::Object& f) const {
        OVVoxelFloorData d;
        d.floorName = Text(f, "floorName");
        d.floorData = Serial(f, "floorData");
        // Chunk and floor class names are compared in full (the false), unlike the serial classes
        // around them, which go by their last part.
        for (const nrbf::Object* c : Entries(f, "chunkDatas", OVVoxelImport::ChunkClassName, false))
            d.chunkDatas.push_back(Chunk(*c));
        return d;
    }

    OVVoxelTerrainData Terrain(const nrbf::Object& t) const {
        OVVoxelTerrainData d;
        d.terrainData = Serial(t, "terrainData");
        for (const nrbf::Object* f : Entries(t, "floorDatas", OVVoxelImport::FloorClassName, false))
            d.floorDatas.push_back(Floor(*f));
        return d;
    }

    const nrbf::Object& Root(const char* name) const { return Class(m_G.Root(), name, false); }

private:
    const nrbf::Graph& m_G;
};

// A parse error and a record that does not fit both end as text in error. The data is assigned
// only after the whole record has been mapped, so a fault halfway leaves no partial record behind.
template <class T, class F>
OVVoxelImport::Result<T> ReadRoot(std::span<const std::uint8_t> bytes, F map) {
    OVVoxelImport::Result<T> r;
    const nrbf::ReadResult g = nrbf::Read(bytes);
    if (!g) {
        r.error = g.error;
        return r;
    }
    try {
        // The Reader is a temporary over the graph that g owns; g lives until the function
        // returns, so the references stay good while the record is built.
        r.data = map(Reader(*g.graph));
    } catch (const ImportFault& f) {
        r.error = f.text;
    }
    return r;
}

// Builds the graph the formatter would write: the root as object 1, the library as 2, further
// objects from 3 in the order they are met.
class Builder {
public:
    static constexpr std::int32_t LibraryId = 2;
    static constexpr const char* Library = "Orvane.Voxel, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

    Builder() {
        m_G.rootId = 1;
        m_G.libraries[LibraryId] = Library;
    }

    // Returns the id it was given, so that a call can be nested straight into the one that fills
    // the object.
    std::int32_t NewClass(std::int32_t id, const char* name) {
        nrbf::Object& o = m_G.objects[id];
        o.kind = nrbf::Object::Kind::Class;
        o.id = id;
        o.className = name;
        o.library = Library;
        return id;
    }
    std::int32_t NextId() { return m_Next++; }

    // Names, types and values are three parallel lists: entry i of each describes the same member.
    // Members must be added through here to keep them in step.
    void Add(std::int32_t owner, const char* name, nrbf::MemberType t, nrbf::Value v) {
        nrbf::Object& o = m_G.objects[owner];
        o.memberNames.emplace_back(name);
        o.memberTypes.push_back(std::move(t));
        o.values.push_back(v);
    }
    void Int(std::int32_t owner, const char* name, std::int32_t v) {
        Add(owner, name, nrbf::MemberType::Primitive(nrbf::PrimitiveType::Int32), nrbf::Value::Int32(v));
    }
    void Double(std::int32_t owner, const char* name, double v) {
        Add(owner, name, nrbf::MemberType::Primitive(nrbf::PrimitiveType::Double), nrbf::Value::Double(v));
    }
    // Every text becomes a string object of its own, even when it is empty or equal to an earlier
    // one. A null text read from a stream is therefore written back as an empty string, not as
    // null.
    void Text(std::int32_t owner, const char* name, const std::string& text) {
        const std::int32_t id = NextId();
        Add(owner, name, nrbf::MemberType::String(), nrbf::Value::Ref(id));
        nrbf::Object& s = m_G.objects[id];
        s.kind = nrbf::Object::Kind::String;
        s.id = id;
        s.text = text;
    }
    // A class member written by `fill` (null when `present` is false).
    template <class F>
    void Member(std::int32_t owner, const char* name, const char* cls, bool present, F fill) {
        // An absent record still takes its place in the member list with its class type, but uses
        // up no object id.
        if (!present) {
            Add(owner, name, nrbf::MemberType::Class(cls, LibraryId), nrbf::Value::Null());
            return;
        }
        const std::int32_t id = NextId();
        Add(owner, name, nrbf::MemberType::Class(cls, LibraryId), nrbf::Value::Ref(id));
        fill(NewClass(id, cls));
    }
    // A class array member, every entry written by `fill(id, index)`.
    template <class F>
    void Array(std::int32_t owner, const char* name, const char* element, std::size_t count, F fill) {
        const std::int32_t id = NextId();
        // The member's type carries the array name with "[]", while the array object's element
        // type below carries the plain class name. An empty list is written as an array of length
        // 0, not as null.
        Add(owner, name, nrbf::MemberType::Class(std::string(element) + "[]", LibraryId), nrbf::Value::Ref(id));
        std::vector<nrbf::Value> entries;
        // All entry ids are taken before the first entry is filled, so the entries are numbered in
        // a row and whatever they contain comes after them.
        for (std::size_t i = 0; i < count; ++i) entries.push_back(nrbf::Value::Ref(NextId()));
        nrbf::Object& a = m_G.objects[id];
        a.kind = nrbf::Object::Kind::Array;
        a.id = id;
        a.elementType = nrbf::MemberType::Class(element, LibraryId);
        a.length = static_cast<std::int32_t>(count);
        // The list is copied, not moved, because the loop below still reads the entries' ids from
        // it.
        a.values = entries;
        for (std::size_t i = 0; i < count; ++i) fill(NewClass(entries[i].ref, element), i);
    }

    void Serial(std::int32_t id, const OVSerialData& d) {
        Int(id, "classType", d.classType);
        Array(id, "numberDatas", OVVoxelImport::NumberClassName, d.numberDatas.size(),
              [&](std::int32_t e, std::size_t i) {
                  Int(e, "VarType", d.numberDatas[i]->VarType);
                  Double(e, "VarValue", d.numberDatas[i]->VarValue);
              });
        Array(id, "stringDatas", OVVoxelImport::StringClassName, d.stringDatas.size(),
              [&](std::int32_t e, std::size_t i) {
                  Int(e, "VarType", d.stringDatas[i]->VarType);
                  Text(e, "VarValue", d.stringDatas[i]->VarValue);
              });
    }
    void SerialMember(std::int32_t owner, const char* name, const std::shared_ptr<OVSerialData>& d) {
        // The lambda dereferences d without a test; Member runs it only when d is set.
        Member(owner, name, OVVoxelImport::SerialClassName, d != nullptr, [&](std::int32_t id) { Serial(id, *d); });
    }
    void Chunk(std::int32_t id, const OVVoxelChunkData& c) {
        Text(id, "chunkName", c.chunkName);
        SerialMember(id, "chunkData", c.chunkData);
        Array(id, "objectDatas", OVVoxelImport::SerialClassName, c.objectDatas.size(),
              [&](std::int32_t e, std::size_t i) { Serial(e, *c.objectDatas[i]); });
    }

    // Moves the graph out, so the builder is finished after this call.
    nrbf::Graph Take() { return std::move(m_G); }

private:
    nrbf::Graph m_G;
    std::int32_t m_Next = 3;
};

}  // namespace

namespace OVVoxelImport {

// The root's class name must match in full; a floor or chunk stream given to this function ends in
// an error, not in an empty terrain.
Result<OVVoxelTerrainData> ReadTerrainData(std::span<const std::uint8_t> bytes) {
    return ReadRoot<OVVoxelTerrainData>(bytes, [](const Reader& r) { return r.Terrain(r.Root(TerrainClassName)); });
}

Result<OVVoxelFloorData> ReadFloorData(std::span<const std::uint8_t> bytes) {
    return ReadRoot<OVVoxelFloorData>(bytes, [](const Reader& r) { return r.Floor(r.Root(FloorClassName)); });
}

Result<OVVoxelChunkData> ReadChunkData(std::span<const std::uint8_t> bytes) {
    return ReadRoot<OVVoxelChunkData>(bytes, [](const Reader& r) { return r.Chunk(r.Root(ChunkClassName)); });
}

// With a floor record of two numbers and one string the ids run: root 1, floor name 3, floor
// record 4, number array 5 with entries 6 and 7, string array 8 with entry 9 and its text 10, then
// the chunk array 11. Moving a call changes the numbering of all that follows.
nrbf::Graph ToGraph(const OVVoxelFloorData& floor) {
    Builder b;
    const std::int32_t root = b.NewClass(1, FloorClassName);
    b.Text(root, "floorName", floor.floorName);
    b.SerialMember(root, "floorData", floor.floorData);
    b.Array(root, "chunkDatas", ChunkClassName, floor.chunkDatas.size(),
            [&](std::int32_t e, std::size_t i) { b.Chunk(e, floor.chunkDatas[i]); });
    return b.Take();
}

nrbf::Graph ToGraph(const OVVoxelChunkData& chunk) {
    Builder b;
    // The same writer serves a chunk inside a floor, so both forms have the same members in the
    // same order.
    b.Chunk(b.NewClass(1, ChunkClassName), chunk);
    return b.Take();
}

void LoadTextFile(OVVoxelBase& node, const std::string& name, TextBytes bytes) {
    // A name that gives no bundle ends the call here: nothing is loaded and the callback does not
    // run.
    const auto file = OVVoxelBase::VoxelBundle(name);
    if (!file) return;
    // The pending load holds only a weak pointer, so it does not keep a dropped node alive.
    std::weak_ptr<OVVoxelBase> weak = node.weak_from_this();
    OVAssetsManager::Instance().LoadVoxel(
        *file, LoadAction([weak, bytes = std::move(bytes)](const AssetObject& obj, const std::string& res, AssetType) {
            const std::shared_ptr<OVVoxelBase> self = weak.lock();
            // Both tests are needed: a node can be released while somebody still owns it.
            if (!self || self->IsReleased()) return;
            // An asset of another type, or none, is passed over without a log entry. The bytes
            // belong to the asset, so the callback has to read or copy them before it returns.
            if (const auto* text = dynamic_cast<const engine::TextAsset*>(obj.get())) bytes(*self, text->bytes, res);
        }),
        AssetType::Scene);
}

void LogNoRecord(const char* what, const std::string& res, const std::string& error) {
    // The kind is joined into the message itself, and the placeholders take the resource and the
    // error: "floor" gives "the floor file {0} is no floor record: {1}".
    OVLogManager::Instance().LogError(std::string("the ") + what + " file {0} is no " + what + " record: {1}", res,
                                      error);
}

}  // namespace OVVoxelImport
