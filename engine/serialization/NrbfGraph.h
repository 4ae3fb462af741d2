#pragma once
// The object graph of one MS-NRBF stream (the class library's binary formatter format), as the
// reader yields it and the writer takes it: class objects (full name, library, ordered members
// with their declared types), single-dimension arrays and strings, keyed by object id. Nothing
// here names a type of this program: the graph is data, and a mapper decides what it means.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::nrbf {

// The format's primitive type codes.
enum class PrimitiveType : std::uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// Bytes of a fixed-width primitive this reader accepts; 0 for the ones it refuses (Char, Decimal,
// TimeSpan, DateTime) and for codes that are no fixed-width value.
std::size_t PrimitiveSize(PrimitiveType t);

// The format's member type codes.
enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// A declared member (or array element) type with its extra information.
struct MemberType {
    BinaryType binary = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray
    std::string className;                          // SystemClass and Class ("X[]" for arrays of X)
    std::int32_t libraryId = 0;                     // Class

    static MemberType Primitive(PrimitiveType t) { return {BinaryType::Primitive, t, {}, 0}; }
    static MemberType PrimitiveArray(PrimitiveType t) { return {BinaryType::PrimitiveArray, t, {}, 0}; }
    static MemberType Class(std::string name, std::int32_t library) {
        return {BinaryType::Class, PrimitiveType::None, std::move(name), library};
    }
    static MemberType String() { return {BinaryType::String, PrimitiveType::None, {}, 0}; }
    bool operator==(const MemberType&) const = default;
};

// One member value or array entry: null, a primitive held as its bits, or a reference to an
// object of the graph (a string, a class object or an array).
struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::None;
    std::uint64_t bits = 0;  // little-endian bytes of the primitive, zero-extended
    std::int32_t ref = 0;

    static Value Null() { return {}; }
    static Value Ref(std::int32_t id) { return {Kind::Reference, PrimitiveType::None, 0, id}; }
    static Value Int32(std::int32_t v) {
        return {Kind::Primitive, PrimitiveType::Int32, static_cast<std::uint32_t>(v), 0};
    }
    static Value Single(float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return {Kind::Primitive, PrimitiveType::Single, b, 0};
    }
    static Value Double(double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        return {Kind::Primitive, PrimitiveType::Double, b, 0};
    }
    std::int32_t AsInt32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)); }
    float AsSingle() const {
        const std::uint32_t b = static_cast<std::uint32_t>(bits);
        float v;
        std::memcpy(&v, &b, 4);
        return v;
    }
    double AsDouble() const {
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    bool operator==(const Value&) const = default;
};

// A list that copies share until one of them changes: the objects of one class share the names
// and types of their layout, so a stream of many small objects costs no copy of the layout each.
template <class T>
class SharedList {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = const_iterator;

    std::size_t size() const { return m_P ? m_P->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return (*m_P)[i]; }
    const_iterator begin() const { return Items().begin(); }
    const_iterator end() const { return Items().end(); }
    void push_back(T v) { Mutable().push_back(std::move(v)); }
    void reserve(std::size_t n) { Mutable().reserve(n); }
    template <class... A>
    void emplace_back(A&&... a) {
        Mutable().emplace_back(std::forward<A>(a)...);
    }
    const std::vector<T>& Items() const {
        static const std::vector<T> none;
        return m_P ? *m_P : none;
    }
    bool operator==(const SharedList& o) const { return m_P == o.m_P || Items() == o.Items(); }

private:
    std::vector<T>& Mutable() {
        if (!m_P)
            m_P = std::make_shared<std::vector<T>>();
        else if (m_P.use_count() > 1)
            m_P = std::make_shared<std::vector<T>>(*m_P);
        return *m_P;
    }
    std::shared_ptr<std::vector<T>> m_P;
};

struct Object {
    enum class Kind : std::uint8_t { Class, Array, String };
    Kind kind = Kind::Class;
    std::int32_t id = 0;

    // Class: full type name, library name (empty for system classes), members in order.
    std::string className;
    std::string library;
    SharedList<std::string> memberNames;
    SharedList<MemberType> memberTypes;
    std::vector<Value> values;  // members of a class, entries of a non-primitive array

    // Array: the element type; a primitive array keeps its entries as raw little-endian bytes.
    MemberType elementType;
    std::int32_t length = 0;
    std::vector<std::uint8_t> raw;

    // String.
    std::string text;

    // The member of that name, or null.
    const Value* Member(std::string_view name) const;
    // The member's declared type, or null.
    const MemberType* MemberTypeOf(std::string_view name) const;
    bool operator==(const Object&) const = default;
};

struct Graph {
    std::int32_t rootId = 0;
    std::map<std::int32_t, Object> objects;
    // Library names by the ids the stream gave them (what a member type's libraryId means).
    std::map<std::int32_t, std::string> libraries;

    const Object* Find(std::int32_t id) const;
    const Object* Root() const { return Find(rootId); }
    // The object a value refers to; null for null values, primitives and unknown ids.
    const Object* Deref(const Value& v) const { return v.kind == Value::Kind::Reference ? Find(v.ref) : nullptr; }
    bool operator==(const Graph&) const = default;
};

}  // namespace engine::nrbf
