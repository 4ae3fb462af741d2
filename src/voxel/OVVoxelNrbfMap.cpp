/*
 * Narrows a raw graph value step by step, throwing at the first mismatch: Class accepts the
 * object, Member finds a value by name, Typed checks its kind and primitive type, and Int, Float
 * and Double unwrap it.
 */
#include "voxel/OVVoxelNrbfMap.h"

namespace nrbf = engine::nrbf;

namespace {

constexpr std::string_view LibraryPrefix = "Orvane";

// "A.B.Name" and "Name" both end in the name part "Name".
bool LastPartIs(const std::string& full, std::string_view part) {
    // The length test comes first because the subtraction of unsigned sizes would wrap for a
    // shorter name.
    if (full.size() < part.size() || full.compare(full.size() - part.size(), part.size(), part) != 0) return false;
    return full.size() == part.size() || full[full.size() - part.size() - 1] == '.';
}

// Nothing is converted: an Int32 member asked for as Single throws.
const nrbf::Value& Typed(const nrbf::Object& o, const char* name, nrbf::PrimitiveType type, const char* typeName) {
    const nrbf::Value& v = OVVoxelNrbf::Member(o, name);
    if (v.kind != nrbf::Value::Kind::Primitive || v.type != type)
        throw OVVoxelNrbf::Fault{o.className + "." + name + " is no " + typeName};
    return v;
}

}  // namespace

namespace OVVoxelNrbf {

const nrbf::Object& Class(const nrbf::Object* o, std::string_view name, bool byLastPart) {
    if (!o || o->kind != nrbf::Object::Kind::Class) throw Fault{"expected an object of " + std::string(name)};
    // For a name without a dot rfind gives npos, and npos + 1 wraps to 0, so the whole name is
    // compared.
    const bool match = byLastPart ? LastPartIs(o->className, name.substr(name.rfind('.') + 1)) : o->className == name;
    if (!match) throw Fault{"expected " + std::string(name) + ", found " + o->className};
    // Searching back from position 0 can match only at the start, which makes this a prefix test.
    if (o->library.rfind(LibraryPrefix, 0) != 0)
        throw Fault{o->className + " comes from the library \"" + o->library + "\""};
    return *o;
}

const nrbf::Value& Member(const nrbf::Object& o, const char* name) {
    const nrbf::Value* v = o.Member(name);
    if (!v) throw Fault{o.className + " has no member " + name};
    return *v;
}

std::int32_t Int(const nrbf::Object& o, const char* name) {
    return Typed(o, name, nrbf::PrimitiveType::Int32, "Int32").AsInt32();
}

float Float(const nrbf::Object& o, const char* name) {
    return Typed(o, name, nrbf::PrimitiveType::Single, "Single").AsSingle();
}

double Double(const nrbf::Object& o, const char* name) {
    return Typed(o, name, nrbf::PrimitiveType::Double, "Double").AsDouble();
}

}  // namespace OVVoxelNrbf
