#pragma once
// A reader of MS-NRBF streams that instantiates nothing: it turns the records into a Graph and
// leaves their meaning to the caller. Made for untrusted bytes:
// - no type is looked up or loaded, classes are only names;
// - no recursion: nested records go onto an explicit work list, at most 64 deep;
// - every read is bounds-checked, and nothing is sized from a declared count the remaining
//   bytes cannot hold (entries of object arrays are capped at 256 per byte of the stream);
// - 7-bit lengths take at most 5 bytes and are never negative;
// - object ids are non-zero and unique, every reference resolves (forward ones included),
//   every library is named before a record refers to it, and the stream must end with its
//   MessageEnd record.
// Records accepted: the header, ClassWithId, the system and user classes with members and
// types, strings, arrays of rank 1 (without offsets), member primitives, references, nulls
// and null runs, libraries and MessageEnd. Refused: classes without member types, method
// calls and returns, offset or multi-dimensional arrays, and the Char, Decimal, DateTime and
// TimeSpan primitives. A fault gives one clear error and no graph.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/serialization/NrbfGraph.h"

namespace engine::nrbf {

struct ReadResult {
    std::optional<Graph> graph;  // set on success
    std::string error;           // set on failure: what was wrong and at which byte offset
    explicit operator bool() const { return graph.has_value(); }
};

// The deepest nesting of inline records the reader follows.
inline constexpr std::size_t MaxInlineDepth = 64;

ReadResult Read(std::span<const std::uint8_t> bytes);

}  // namespace engine::nrbf
