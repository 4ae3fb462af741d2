#pragma once
// The number conversions every script binding and the voxel records share, so that a number
// turns into an id or an integer the same way wherever it comes from.
//
// A double becomes an integer by truncation toward zero. NaN, the infinities and values whose
// truncation lies outside int64 read 0. The 32-bit kinds then wrap modulo 2^32 (never a bare
// static_cast, which is undefined out of range): -1 reads 4294967295 as unsigned, 4294967296
// reads 0, 2147483648 reads -2147483648 as signed.

#include <cstdint>

namespace OVNumberConvert {

// Inline: record reads and script arguments convert in tight loops.
inline std::int64_t ToInt64(double value) {
    // [-2^63, 2^63), both bounds exact doubles; NaN fails both comparisons. In that range the
    // conversion itself truncates toward zero.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
    return static_cast<std::int64_t>(value);
}
inline std::uint32_t ToUInt32(double value) {
    // Unsigned arithmetic wraps by definition.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ToInt64(value)));
}
inline std::int32_t ToInt32(double value) {
    // Conversion of an out-of-range unsigned value to a signed type is modular since C++20.
    return static_cast<std::int32_t>(ToUInt32(value));
}

// To the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), as
// std::nearbyint does in the default rounding mode. NaN and the infinities come back as they are.
double RoundHalfEven(double value);
// RoundHalfEven, then ToInt32.
std::int32_t RoundToInt32(double value);

}  // namespace OVNumberConvert
