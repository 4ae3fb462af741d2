/*
 * Turns a Graph into the bytes of a stream. Write runs one Emitter, whose Run writes the header,
 * the objects in the order the options ask for, and the end record. References inside classes and
 * arrays go through Slot, which either writes the target in place or writes its id and queues it.
 * m_Written keeps objects from being written twice, while m_LibIds and m_Layouts remember what is
 * already declared so that later records can refer to it. Bytes go straight to m_Out, so a library
 * must be declared before the record that needs it is begun.
 */
#include "engine/serialization/NrbfWriter.h"

#include <deque>
#include <map>
#include <set>

namespace engine::nrbf {

namespace {

struct Fault {
    std::string text;
};

class Emitter {
public:
    // The graph and the options are borrowed, so both must outlive the emitter.
    Emitter(const Graph& g, const WriteOptions& o) : m_G(g), m_O(o), m_NextLib(o.libraryId) {}

    std::vector<std::uint8_t> Run() {
        const Object* root = m_G.Root();
        if (!root) throw Fault{"the root object " + std::to_string(m_G.rootId) + " is missing"};
        Byte(0);
        Int32(m_G.rootId);
        Int32(-1);
        Int32(1);
        Int32(0);
        switch (m_O.order) {
            case WriteOptions::Order::AfterReferrers:
            case WriteOptions::Order::Inline:
                m_Pending.push_back(m_G.rootId);
                while (!m_Pending.empty()) {
                    const std::int32_t id = m_Pending.front();
                    m_Pending.pop_front();
                    // A queued object may have been written meanwhile: in Inline order it can be
                    // queued at the depth limit and then be nested by a shallower object that also
                    // refers to it.
                    if (!m_Written.count(id)) WriteObject(Get(id), 0);
                }
                break;
            case WriteOptions::Order::BeforeReferrers:
                WritePostOrder();
                break;
        }
        Byte(11);
        return std::move(m_Out);
    }

private:
    const Object& Get(std::int32_t id) const {
        const Object* o = m_G.Find(id);
        if (!o) throw Fault{"a reference to the missing object " + std::to_string(id)};
        return *o;
    }

    // Every object reachable from the root, each after the objects it refers to; a reference
    // that closes a cycle stays a forward one.
    void WritePostOrder() {
        // A depth-first walk with its own stack, so long chains cost no call depth. Each entry
        // holds an object and its next value to look at. Marking ids on entry, not on completion,
        // is what stops the walk on a cycle.
        std::set<std::int32_t> entered;
        std::vector<std::pair<std::int32_t, std::size_t>> stack{{m_G.rootId, 0}};
        entered.insert(m_G.rootId);
        while (!stack.empty()) {
            auto& [id, next] = stack.back();
            const Object& o = Get(id);
            if (next < o.values.size()) {
                const Value& v = o.values[next++];
                if (v.kind == Value::Kind::Reference && !entered.count(v.ref)) {
                    const Object& child = Get(v.ref);
                    // Strings are always written where they are first used.
                    if (child.kind != Object::Kind::String) {
                        entered.insert(v.ref);
                        stack.emplace_back(v.ref, 0);
                    }
                }
                continue;
            }
            // Copied out, because id is a reference into the entry that pop_back destroys.
            const std::int32_t done = id;
            stack.pop_back();
            if (!m_Written.count(done)) WriteObject(Get(done), 0);
        }
    }

    void Byte(std::uint8_t b) { m_Out.push_back(b); }
    void Bits(std::uint64_t v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) m_Out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Int32(std::int32_t v) { Bits(static_cast<std::uint32_t>(v), 4); }
    // The length goes out in groups of 7 bits, lowest first, with the high bit set while more
    // follow: 200 becomes C8 01. The loop runs at least once, so an empty string still writes its
    // zero length.
    void String(const std::string& s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        do {
            std::uint8_t b = n & 0x7f;
            n >>= 7;
            if (n) b |= 0x80;
            Byte(b);
        } while (n);
        m_Out.insert(m_Out.end(), s.begin(), s.end());
    }

    // Writes a library record the first time a name is asked for, so it must not be called for a
    // new name in the middle of another record. With a first id of -1 the ids run -1, 1, 2.
    std::int32_t LibraryId(const std::string& name) {
        const auto it = m_LibIds.find(name);
        if (it != m_LibIds.end()) return it->second;
        // Ids count on from the first one; 0 is no id.
        if (m_NextLib == 0) m_NextLib = 1;
        const std::int32_t id = m_NextLib++;
        m_LibIds.emplace(name, id);
        Byte(12);
        Int32(id);
        String(name);
        return id;
    }

    // The library a Class member type names: by the graph's library table, else the declaring one.
    std::int32_t MemberLibrary(const MemberType& m, const std::string& fallback) {
        const auto it = m_G.libraries.find(m.libraryId);
        return LibraryId(it != m_G.libraries.end() ? it->second : fallback);
    }

    void AdditionalInfo(const MemberType& m, const std::string& library) {
        switch (m.binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                Byte(static_cast<std::uint8_t>(m.primitive));
                break;
            case BinaryType::SystemClass:
                String(m.className);
                break;
            case BinaryType::Class:
                String(m.className);
                Int32(MemberLibrary(m, library));
                break;
            default:
                break;
        }
    }

    void WriteObject(const Object& o, std::size_t depth) {
        // Marked before the contents are written, so an object that refers back to itself gets a
        // reference and not endless nesting. The checks elsewhere use the ids found in values, so
        // the graph must hold each object under its own id.
        m_Written.insert(o.id);
        switch (o.kind) {
            case Object::Kind::String:
                Byte(6);
                Int32(o.id);
                String(o.text);
                return;
            case Object::Kind::Class:
                WriteClass(o, depth);
                return;
            case Object::Kind::Array:
                WriteArray(o, depth);
                return;
        }
    }

    void WriteClass(const Object& o, std::size_t depth) {
        if (o.memberNames.size() != o.values.size() || o.memberTypes.size() != o.values.size())
            throw Fault{"class object " + std::to_string(o.id) + " has members without values or types"};
        const bool system = o.library.empty();
        // A layout is shared only by objects of the same class with the same members.
        std::string key = o.library + "\n" + o.className;
        // The key holds every name and type in order, so two objects of one class with different
        // members get separate layouts.
        for (std::size_t i = 0; i < o.memberNames.size(); ++i) {
            const MemberType& m = o.memberTypes[i];
            key += "\n" + o.memberNames[i] + "\t" + std::to_string(static_cast<int>(m.binary)) + "\t" +
                   std::to_string(static_cast<int>(m.primitive)) + "\t" + m.className + "\t" +
                   std::to_string(m.libraryId);
        }
        const auto layout = m_Layouts.find(key);
        if (layout != m_Layouts.end()) {
            Byte(1);
            Int32(o.id);
            Int32(layout->second);
        } else {
            // Library records go before the class record that names them.
            const std::int32_t lib = system ? 0 : LibraryId(o.library);
            // Called only for the library records it may emit. AdditionalInfo asks for the same
            // libraries inside the class record, and by then they are known and add no bytes.
            for (const MemberType& m : o.memberTypes)
                if (m.binary == BinaryType::Class) MemberLibrary(m, o.library);
            // Stored before the values are written, so that a nested object of the same class can
            // already use the short record.
            m_Layouts.emplace(key, o.id);
            Byte(system ? 4 : 5);
            Int32(o.id);
            String(o.className);
            Int32(static_cast<std::int32_t>(o.memberNames.size()));
            for (const std::string& n : o.memberNames) String(n);
            for (const MemberType& m : o.memberTypes) Byte(static_cast<std::uint8_t>(m.binary));
            for (const MemberType& m : o.memberTypes) AdditionalInfo(m, o.library);
            if (!system) Int32(lib);
        }
        for (std::size_t i = 0; i < o.values.size(); ++i) {
            const Value& v = o.values[i];
            if (o.memberTypes[i].binary == BinaryType::Primitive) {
                // The value is written without a type code, so a reader relies on the declared
                // type alone. A mismatch could shift every byte after it.
                if (v.kind != Value::Kind::Primitive || v.type != o.memberTypes[i].primitive)
                    throw Fault{"member " + o.memberNames[i] + " of object " + std::to_string(o.id) +
                                " does not hold its primitive type"};
                Bits(v.bits, PrimitiveSize(v.type));
                continue;
            }
            Slot(v, depth);
        }
    }

    void WriteArray(const Object& o, std::size_t depth) {
        const MemberType& e = o.elementType;
        if (e.binary == BinaryType::Primitive) {
            const std::size_t size = PrimitiveSize(e.primitive);
            // Size 0 needs its own test: an array of an unsupported type with no raw bytes would
            // otherwise pass, as 0 equals length times 0.
            if (size == 0 || o.raw.size() != static_cast<std::size_t>(o.length) * size)
                throw Fault{"primitive array " + std::to_string(o.id) + " has the wrong number of bytes"};
            Byte(15);
            Int32(o.id);
            Int32(o.length);
            Byte(static_cast<std::uint8_t>(e.primitive));
            m_Out.insert(m_Out.end(), o.raw.begin(), o.raw.end());
            return;
        }
        if (o.values.size() != static_cast<std::size_t>(o.length))
            throw Fault{"array " + std::to_string(o.id) + " has the wrong number of entries"};
        if (e.binary == BinaryType::Object || e.binary == BinaryType::String) {
            Byte(e.binary == BinaryType::Object ? 16 : 17);
            Int32(o.id);
            Int32(o.length);
        } else {
            if (e.binary == BinaryType::Class) MemberLibrary(e, {});
            Byte(7);
            Int32(o.id);
            Byte(0);  // single dimension
            Int32(1);
            Int32(o.length);
            Byte(static_cast<std::uint8_t>(e.binary));
            AdditionalInfo(e, {});
        }
        for (std::size_t i = 0; i < o.values.size();) {
            if (o.values[i].kind == Value::Kind::Null) {
                std::size_t run = 1;
                while (i + run < o.values.size() && o.values[i + run].kind == Value::Kind::Null) ++run;
                // The shortest record is chosen: 1 null takes one byte, 2 to 255 take two, and 256
                // or more take five. Classes write their nulls singly through Slot, since the
                // reader refuses runs there.
                if (run == 1) {
                    Byte(10);
                } else if (run < 256) {
                    Byte(13);
                    Byte(static_cast<std::uint8_t>(run));
                } else {
                    Byte(14);
                    Int32(static_cast<std::int32_t>(run));
                }
                i += run;
                continue;
            }
            Slot(o.values[i], depth);
            ++i;
        }
    }

    // A member or entry written as a record.
    void Slot(const Value& v, std::size_t depth) {
        switch (v.kind) {
            case Value::Kind::Null:
                Byte(10);
                return;
            case Value::Kind::Primitive:
                Byte(8);
                Byte(static_cast<std::uint8_t>(v.type));
                Bits(v.bits, PrimitiveSize(v.type));
                return;
            case Value::Kind::Reference:
                break;
        }
        const Object& target = Get(v.ref);
        const bool inlineKind = target.kind == Object::Kind::Class || m_O.inlineArrays;
        // Strings are nested at their first use in every order. Classes, and arrays if the options
        // allow them, are nested only in Inline order and while the new depth stays below 64,
        // which also bounds the recursion through WriteObject.
        const bool inlineHere = !m_Written.count(v.ref) &&
                                (target.kind == Object::Kind::String ||
                                 (m_O.order == WriteOptions::Order::Inline && inlineKind && depth + 1 < MaxDepth));
        if (inlineHere) {
            WriteObject(target, depth + 1);
            return;
        }
        Byte(9);
        Int32(v.ref);
        // m_Queued keeps a target with many referrers from being queued more than once. In
        // BeforeReferrers order nothing drains the queue: an unwritten target there is still on
        // the walk's stack and gets written when its turn comes.
        if (!m_Written.count(v.ref) && m_Queued.insert(v.ref).second) m_Pending.push_back(v.ref);
    }

    static constexpr std::size_t MaxDepth = 64;
    const Graph& m_G;
    const WriteOptions& m_O;
    std::vector<std::uint8_t> m_Out;
    std::set<std::int32_t> m_Written, m_Queued;
    std::deque<std::int32_t> m_Pending;
    std::map<std::string, std::int32_t> m_LibIds;
    std::int32_t m_NextLib;
    std::map<std::string, std::int32_t> m_Layouts;
};

}  // namespace

WriteResult Write(const Graph& graph, const WriteOptions& options) {
    WriteResult r;
    try {
        // Assigned only when Run has finished, so a Fault halfway leaves no partial stream in the
        // result.
        r.bytes = Emitter(graph, options).Run();
    } catch (const Fault& f) {
        r.error = f.text;
    }
    return r;
}

}  // namespace engine::nrbf
