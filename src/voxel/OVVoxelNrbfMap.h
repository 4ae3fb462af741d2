#pragma once
// The checks every mapping from an MS-NRBF graph to a voxel record makes: a class object of the
// expected class from a library whose name begins with "Orvane", members by name with their
// declared types. A failed check throws Fault naming the class or member at fault; the mappers
// catch it and answer the text as their error.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/serialization/NrbfGraph.h"

namespace OVVoxelNrbf {

struct Fault {
    std::string text;
};

// The object as a class object named `name` (or, with byLastPart, whose full name ends in the
// last name part of `name`, whatever namespace precedes it).
const engine::nrbf::Object& Class(const engine::nrbf::Object* o, std::string_view name, bool byLastPart = false);
const engine::nrbf::Value& Member(const engine::nrbf::Object& o, const char* name);
std::int32_t Int(const engine::nrbf::Object& o, const char* name);
float Float(const engine::nrbf::Object& o, const char* name);
double Double(const engine::nrbf::Object& o, const char* name);

}  // namespace OVVoxelNrbf
