/*
 * Turns the bytes of one stream into a Graph and supplies the lookups by name and by id. Read runs
 * a Parser, which alternates between two jobs: while the work list is empty, Run takes the next
 * top-level record, otherwise FillTop fills the next slot or run of slots in the container on top.
 * Both pass object-making records to ReadObjectRecord, which stores the object in the graph,
 * leaves its id in m_LastId and pushes a Frame if there are slots to fill. Resolve checks
 * references after MessageEnd, because they may point forward. Problems travel as a thrown Fault
 * and end as the error text in Read.
 */
#include "engine/serialization/NrbfReader.h"

#include <limits>
#include <map>
#include <vector>

namespace engine::nrbf {

std::size_t PrimitiveSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
            return 8;
        // Zero doubles as the refusal signal: ReadPrimitiveType fails on it, so the widths used
        // later by ReadPrimitive and ReadArrayBody are 1, 2, 4 or 8.
        default:
            return 0;
    }
}

// Scans in declaration order, so the first of several equal names wins. The loop stops at the
// shorter list, which covers an object with fewer values than names. The pointer goes into values
// and lasts only until that vector changes.
const Value* Object::Member(std::string_view name) const {
    for (std::size_t i = 0; i < memberNames.size() && i < values.size(); ++i)
        if (memberNames[i] == name) return &values[i];
    return nullptr;
}

const MemberType* Object::MemberTypeOf(std::string_view name) const {
    for (std::size_t i = 0; i < memberNames.size() && i < memberTypes.size(); ++i)
        if (memberNames[i] == name) return &memberTypes[i];
    return nullptr;
}

const Object* Graph::Find(std::int32_t id) const {
    const auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

namespace {

// Unscoped, so that a raw byte from ReadByte compares with these names directly and an unlisted
// code simply reaches a default branch.
enum RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

// Thrown inside the parser and caught in Read. The unnamed namespace keeps it apart from the
// writer's type of the same name.
struct Fault {
    std::string text;
};

struct Layout {
    std::string name;
    std::string library;
    SharedList<std::string> memberNames;
    SharedList<MemberType> memberTypes;
};

// One container being filled: the members of a class object or the entries of an array.
struct Frame {
    std::int32_t id;
    bool isClass;
    // The first slot not yet filled. Between calls of FillTop it equals the size of the object's
    // values, and it stays below count for as long as the frame is on the work list.
    std::size_t next;
    std::size_t count;
    std::size_t depth;  // 1 for a top-level record, one more per record it sits in
};

class Parser {
public:
    // The bytes are borrowed and must outlive the parser. A stream of 100 bytes gets 25,600 slots,
    // and its non-primitive arrays share them.
    explicit Parser(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {
        // A generous cap that still bounds memory by the input: a null run costs 2 bytes for 255 entries.
        m_SlotBudget = static_cast<std::uint64_t>(bytes.size()) * 256u;
    }

    Graph Run() {
        if (ReadByte() != SerializedStreamHeader) Fail("the stream does not start with a serialization header");
        m_Graph.rootId = ReadInt32();
        ReadInt32();  // header id
        const std::int32_t major = ReadInt32(), minor = ReadInt32();
        if (major != 1 || minor != 0)
            Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            // The bytes after a container's record are its slots, so the work list must be empty
            // before a byte may be taken as a top-level record. This is also why MessageEnd is
            // accepted only here.
            if (!m_Stack.empty()) {
                FillTop();
                continue;
            }
            const std::size_t at = m_Pos;
            const std::uint8_t type = ReadByte();
            if (type == MessageEnd) break;
            if (type == BinaryLibrary) {
                ReadLibrary();
                continue;
            }
            m_Depth = 1;
            if (!ReadObjectRecord(type))
                FailAt(at, "record " + std::to_string(type) + " is not allowed at the top level");
        }
        Resolve();
        // Moved last, because class records and member types look their libraries up in
        // m_Libraries throughout the parse.
        m_Graph.libraries = std::move(m_Libraries);
        return std::move(m_Graph);
    }

private:
    [[noreturn]] void Fail(const std::string& what) { FailAt(m_Pos, what); }
    [[noreturn]] static void FailAt(std::size_t at, const std::string& what) {
        throw Fault{what + " (at byte " + std::to_string(at) + ")"};
    }

    // Compares with what is left instead of adding n to m_Pos, so a huge n cannot overflow. The
    // subtraction cannot wrap, since m_Pos never passes the end.
    void Need(std::size_t n) {
        if (m_Bytes.size() - m_Pos < n) Fail("the stream ends early");
    }
    std::uint8_t ReadByte() {
        Need(1);
        return m_Bytes[m_Pos++];
    }
    // Assembles n bytes, at most 8, with the lowest first: the bytes 01 02 give 0x0201, or 513.
    std::uint64_t ReadBits(std::size_t n) {
        Need(n);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(m_Bytes[m_Pos + i]) << (8 * i);
        m_Pos += n;
        return v;
    }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadBits(4))); }
    std::int32_t ReadCount(const char* what) {
        const std::int32_t n = ReadInt32();
        if (n < 0) Fail(std::string("negative ") + what);
        return n;
    }
    // The length comes in groups of 7 bits, lowest first, with the high bit meaning that more
    // follow: AC 02 gives 0x2C + (2 << 7) = 300. The fifth group is shifted by 28, so only its low
    // 4 bits fit into 32 and the others must be zero.
    std::string ReadString() {
        std::uint32_t len = 0;
        for (int i = 0;; ++i) {
            const std::uint8_t b = ReadByte();
            if (i == 4 && (b & 0x80)) Fail("a string length takes more than 5 bytes");
            if (i == 4 && (b & 0x70)) Fail("a string length is out of range");
            len |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (len > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            Fail("a string length is negative");
        // Checked before the string is built, so a false length cannot cause an allocation larger
        // than the input.
        Need(len);
        std::string s(reinterpret_cast<const char*>(m_Bytes.data() + m_Pos), len);
        m_Pos += len;
        return s;
    }
    PrimitiveType ReadPrimitiveType() {
        const std::size_t at = m_Pos;
        const auto t = static_cast<PrimitiveType>(ReadByte());
        if (PrimitiveSize(t) == 0)
            FailAt(at, "primitive type " + std::to_string(static_cast<int>(t)) + " is not supported");
        return t;
    }
    // The bits are not sign-extended: an Int16 of -1 is held as 0xFFFF.
    Value ReadPrimitive(PrimitiveType t) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.type = t;
        v.bits = ReadBits(PrimitiveSize(t));
        return v;
    }

    void ReadLibrary() {
        const std::int32_t id = ReadInt32();
        std::string name = ReadString();
        if (id == 0) Fail("library id 0");
        if (!m_Libraries.emplace(id, std::move(name)).second) Fail("library id " + std::to_string(id) + " is repeated");
    }

    // Claims the id, and fails without touching the earlier object if it is taken. The returned
    // reference stays valid while more objects are added, because map nodes do not move.
    Object& NewObject(std::int32_t id, Object::Kind kind) {
        if (id == 0) Fail("object id 0");
        auto [it, fresh] = m_Graph.objects.try_emplace(id);
        if (!fresh) Fail("object id " + std::to_string(id) + " is repeated");
        it->second.id = id;
        it->second.kind = kind;
        return it->second;
    }

    MemberType ReadAdditional(BinaryType b) {
        MemberType m;
        m.binary = b;
        switch (b) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                m.primitive = ReadPrimitiveType();
                break;
            case BinaryType::SystemClass:
                m.className = ReadString();
                break;
            case BinaryType::Class:
                m.className = ReadString();
                m.libraryId = ReadInt32();
                // The library record comes before the first record that names it.
                if (!m_Libraries.count(m.libraryId))
                    Fail("the member type " + m.className + " names the unknown library " +
                         std::to_string(m.libraryId));
                break;
            default:
                break;
        }
        return m;
    }

    BinaryType ReadBinaryType() {
        const std::size_t at = m_Pos;
        const std::uint8_t b = ReadByte();
        if (b > 7) FailAt(at, "member type " + std::to_string(b) + " is unknown");
        return static_cast<BinaryType>(b);
    }

    // Class records with their layout; answers the new object's id.
    std::int32_t ReadClassWithTypes(bool system) {
        // The fields come in runs, not member by member: all names, then all type codes, then the
        // extra information of the types that have any. The codes are therefore collected in kinds
        // before ReadAdditional can be called for the first one.
        const std::int32_t id = ReadInt32();
        Layout layout;
        layout.name = ReadString();
        const std::int32_t count = ReadCount("member count");
        // Each member needs at least a name length byte and a type byte.
        Need(static_cast<std::size_t>(count) * 2);
        layout.memberNames.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) layout.memberNames.push_back(ReadString());
        std::vector<BinaryType> kinds;
        kinds.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) kinds.push_back(ReadBinaryType());
        for (BinaryType b : kinds) layout.memberTypes.push_back(ReadAdditional(b));
        if (!system) {
            const std::int32_t lib = ReadInt32();
            const auto it = m_Libraries.find(lib);
            if (it == m_Libraries.end())
                Fail("class " + layout.name + " names the unknown library " + std::to_string(lib));
            layout.library = it->second;
        }
        // The object takes its lists from the layout first, because the emplace below moves the
        // layout away. It is stored under this object's id, which is the id a later ClassWithId
        // record names.
        Object& o = NewObject(id, Object::Kind::Class);
        FillFromLayout(o, layout);
        m_Layouts.emplace(id, std::move(layout));
        return id;
    }

    static void FillFromLayout(Object& o, const Layout& l) {
        o.className = l.name;
        o.library = l.library;
        o.memberNames = l.memberNames;
        o.memberTypes = l.memberTypes;
        o.values.reserve(l.memberNames.size());
    }

    // An empty container gets no frame: FillTop would otherwise read a slot for it that the stream
    // does not have.
    void Push(std::int32_t id, bool isClass, std::size_t count) {
        if (count == 0) return;
        m_Stack.push_back(Frame{id, isClass, 0, count, m_Depth});
    }

    // Charges the declared length before any entry is read. Without it, a null run of a few bytes
    // could ask for about two billion entries.
    void SpendSlots(std::int32_t length) {
        if (static_cast<std::uint64_t>(length) > m_SlotBudget) Fail("an array is longer than the stream can hold");
        m_SlotBudget -= static_cast<std::uint64_t>(length);
    }

    std::int32_t ReadArrayBody(std::int32_t id, std::int32_t length, const MemberType& element) {
        Object& o = NewObject(id, Object::Kind::Array);
        o.elementType = element;
        o.length = length;
        if (element.binary == BinaryType::Primitive) {
            const std::size_t size = PrimitiveSize(element.primitive);
            // Computed in 64 bits, since the product can exceed 32: 2,000,000,000 entries of 8
            // bytes make 16,000,000,000. The check against the remaining bytes comes before the
            // copy.
            const std::uint64_t total = static_cast<std::uint64_t>(length) * size;
            if (total > m_Bytes.size() - m_Pos) Fail("a primitive array is longer than the stream");
            o.raw.assign(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Pos),
                         m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Pos + total));
            m_Pos += static_cast<std::size_t>(total);
            return id;
        }
        SpendSlots(length);
        Push(id, false, static_cast<std::size_t>(length));
        return id;
    }

    // Reads a record that makes an object (class, string or array), pushing its contents onto the
    // work list. False when the type is no such record; refused records fail.
    bool ReadObjectRecord(std::uint8_t type) {
        const std::size_t at = m_Pos - 1;
        // A filled container leaves the work list early, so depth is counted per record.
        if (m_Depth > MaxInlineDepth) FailAt(at, "records are nested more than 64 deep");
        switch (type) {
            case ClassWithId: {
                const std::int32_t id = ReadInt32(), meta = ReadInt32();
                const auto it = m_Layouts.find(meta);
                if (it == m_Layouts.end())
                    Fail("object " + std::to_string(id) + " refers to the unknown class layout " +
                         std::to_string(meta));
                Object& o = NewObject(id, Object::Kind::Class);
                FillFromLayout(o, it->second);
                m_LastId = id;
                Push(id, true, it->second.memberNames.size());
                return true;
            }
            case SystemClassWithMembersAndTypes:
            case ClassWithMembersAndTypes: {
                const std::int32_t id = ReadClassWithTypes(type == SystemClassWithMembersAndTypes);
                m_LastId = id;
                // The entry exists, because ReadClassWithTypes has just stored it, so the index
                // operator inserts nothing here.
                Push(id, true, m_Layouts[id].memberNames.size());
                return true;
            }
            case BinaryObjectString: {
                const std::int32_t id = ReadInt32();
                std::string s = ReadString();
                NewObject(id, Object::Kind::String).text = std::move(s);
                m_LastId = id;
                return true;
            }
            case BinaryArray: {
                const std::int32_t id = ReadInt32();
                const std::uint8_t shape = ReadByte();
                // Shapes 0 to 2 are all read alike, and the shape is not kept in the graph. With
                // rank 1 enforced below, a single length describes the array.
                if (shape > 2) FailAt(at, "arrays with offsets are not supported");
                const std::int32_t rank = ReadInt32();
                if (rank != 1) FailAt(at, "arrays of rank " + std::to_string(rank) + " are not supported");
                const std::int32_t length = ReadCount("array length");
                const MemberType element = ReadAdditional(ReadBinaryType());
                m_LastId = ReadArrayBody(id, length, element);
                return true;
            }
            case ArraySinglePrimitive: {
                const std::int32_t id = ReadInt32();
                const std::int32_t length = ReadCount("array length");
                const PrimitiveType t = ReadPrimitiveType();
                m_LastId = ReadArrayBody(id, length, MemberType::Primitive(t));
                return true;
            }
            case ArraySingleObject:
            case ArraySingleString: {
                const std::int32_t id = ReadInt32();
                const std::int32_t length = ReadCount("array length");
                MemberType element;
                element.binary = type == ArraySingleObject ? BinaryType::Object : BinaryType::String;
                m_LastId = ReadArrayBody(id, length, element);
                return true;
            }
            case SystemClassWithMembers:
            case ClassWithMembers:
                FailAt(at, "class records without member types are not supported");
            case MethodCall:
            case MethodReturn:
                FailAt(at, "method call and return records are not supported");
            default:
                return false;
        }
    }

    // Fills the next slot of the innermost container.
    void FillTop() {
        // This reference dies when ReadObjectRecord pushes a frame and the vector reallocates, or
        // when a full frame is erased. The object pointer below does not have that problem, as it
        // points into a map node.
        Frame& f = m_Stack.back();
        const std::int32_t id = f.id;
        Object* o = &m_Graph.objects.at(id);
        // A member declared primitive has no record byte in front, only its bare value, so it must
        // be handled before a record type is read. The isClass test comes first because arrays
        // have no memberTypes to index.
        if (f.isClass && o->memberTypes[f.next].binary == BinaryType::Primitive) {
            o->values.push_back(ReadPrimitive(o->memberTypes[f.next].primitive));
            Advance(1);
            return;
        }
        for (;;) {
            const std::size_t at = m_Pos;
            const std::uint8_t type = ReadByte();
            switch (type) {
                // A library record fills no slot. It may stand before the record that does, so the
                // loop goes on to the next byte.
                case BinaryLibrary:
                    ReadLibrary();
                    continue;
                case MemberReference: {
                    const std::int32_t ref = ReadInt32();
                    if (ref == 0) FailAt(at, "a reference to id 0");
                    o->values.push_back(Value::Ref(ref));
                    Advance(1);
                    return;
                }
                case ObjectNull:
                    o->values.push_back(Value::Null());
                    Advance(1);
                    return;
                case ObjectNullMultiple256:
                case ObjectNullMultiple: {
                    if (f.isClass) FailAt(at, "a run of nulls inside a class record");
                    const std::uint32_t n = type == ObjectNullMultiple256
                                                ? ReadByte()
                                                : static_cast<std::uint32_t>(ReadCount("null count"));
                    // The run must fit into what is left: with 10 slots and 7 filled, 3 nulls pass
                    // and 4 fail. A run of 0 is refused, as it would fill nothing.
                    if (n == 0 || n > f.count - f.next)
                        FailAt(at, "a run of " + std::to_string(n) + " nulls does not fit the array");
                    o->values.insert(o->values.end(), n, Value::Null());
                    Advance(n);
                    return;
                }
                case MemberPrimitiveTyped: {
                    const PrimitiveType t = ReadPrimitiveType();
                    o->values.push_back(ReadPrimitive(t));
                    Advance(1);
                    return;
                }
                case MessageEnd:
                    FailAt(at, "the message ends inside an object");
                case SerializedStreamHeader:
                    FailAt(at, "a second serialization header");
                default: {
                    // An inline object: its slot refers to it, and its own contents come next.
                    const std::size_t depth = m_Stack.size();
                    // Taken from the frame and not from the size of the work list: in a chain of
                    // classes with one member each, every parent is popped early, so the list
                    // stays short while the nesting grows.
                    m_Depth = f.depth + 1;
                    if (!ReadObjectRecord(type)) FailAt(at, "record " + std::to_string(type) + " is unknown");
                    // The new object may have been pushed; the slot belongs to the frame below it.
                    Frame& owner = m_Stack[depth - 1];
                    Object& container = m_Graph.objects.at(owner.id);
                    // m_LastId still names the new object here, because its own slots are read
                    // only by later calls of FillTop.
                    container.values.push_back(Value::Ref(m_LastId));
                    ++owner.next;
                    PopFinished(depth);
                    return;
                }
            }
        }
    }

    void Advance(std::size_t n) {
        m_Stack.back().next += n;
        PopFinished(m_Stack.size());
    }

    // Pops the frame at position depth − 1 when it is full (frames above it stay).
    void PopFinished(std::size_t depth) {
        Frame& f = m_Stack[depth - 1];
        if (f.next < f.count) return;
        // The frame may lie below the top. If a class with one member holds an inline class, the
        // outer frame is full as soon as the reference is stored, while the inner frame above it
        // still waits to be filled and moves down one place.
        m_Stack.erase(m_Stack.begin() + static_cast<std::ptrdiff_t>(depth - 1));
    }

    // Runs on the finished graph, when a missing id can no longer turn up later. The faults carry
    // no byte offset, since the stream has already been read.
    void Resolve() {
        if (m_Graph.rootId == 0 || !m_Graph.Find(m_Graph.rootId))
            throw Fault{"the root object " + std::to_string(m_Graph.rootId) + " is missing"};
        for (const auto& [id, o] : m_Graph.objects)
            for (const Value& v : o.values)
                if (v.kind == Value::Kind::Reference && !m_Graph.Find(v.ref))
                    throw Fault{"object " + std::to_string(id) + " refers to the missing object " +
                                std::to_string(v.ref)};
    }

    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_Pos = 0;
    std::uint64_t m_SlotBudget = 0;
    std::int32_t m_LastId = 0;
    std::size_t m_Depth = 0;
    Graph m_Graph;
    std::map<std::int32_t, std::string> m_Libraries;
    std::map<std::int32_t, Layout> m_Layouts;
    // The last frame is the one being filled, and those below wait until it and its nested objects
    // are done.
    std::vector<Frame> m_Stack;
};

}  // namespace

// The graph is set only after Run has returned, so a stream that fails halfway leaves just the
// error and none of the objects read so far.
ReadResult Read(std::span<const std::uint8_t> bytes) {
    ReadResult r;
    try {
        r.graph = Parser(bytes).Run();
    } catch (const Fault& f) {
        r.error = f.text;
    } catch (const std::bad_alloc&) {
        r.error = "out of memory";
    }
    return r;
}

}  // namespace engine::nrbf
