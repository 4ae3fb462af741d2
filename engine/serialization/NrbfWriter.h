#pragma once
// Writes a Graph as one MS-NRBF stream: the header, a library record before the first record
// that names the library, ClassWithMembersAndTypes for the first object of each class and
// ClassWithId for later ones, primitive arrays, arrays of classes, objects and strings with
// references and null runs (a single null, runs of up to 255, longer runs), strings, and the
// MessageEnd record. The arrangement is a choice, so readers can be tried on every form the
// format allows: objects after the records that refer to them (the class library's own order),
// objects before them, or objects written inline where they are first referred to.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/serialization/NrbfGraph.h"

namespace engine::nrbf {

struct WriteOptions {
    enum class Order : std::uint8_t {
        AfterReferrers,   // the root first, referred objects after it (forward references)
        BeforeReferrers,  // every object before the first record that refers to it
        Inline,           // a class object inside the member or entry that first refers to it
    };
    Order order = Order::AfterReferrers;
    // The id of the first library record; further libraries count on from it (0, no id, is skipped).
    std::int32_t libraryId = 2;
    // With Inline, arrays too go where they are first referred to. The format allows it, but
    // the class library's own reader drops an array met inside a class record (its writer
    // never puts one there), so streams meant for it leave this off.
    bool inlineArrays = false;
};

struct WriteResult {
    std::vector<std::uint8_t> bytes;
    std::string error;  // set when the graph cannot be written (bytes then empty)
    explicit operator bool() const { return error.empty(); }
};

WriteResult Write(const Graph& graph, const WriteOptions& options = {});

}  // namespace engine::nrbf
