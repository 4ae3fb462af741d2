#pragma once
// Checks on JSON that comes from outside (bundle manifests and the component fields they carry)
// made before anything walks the values recursively: how deeply a text or a value nests.
// Both work without recursion, so they are safe on any input.

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine::jsonchecks {

// The deepest nesting of arrays and objects in a JSON text ("1" is 0, "[]" 1, "[{}]" 2);
// brackets inside texts do not count. Stops counting once past limit, so the answer is then
// limit + 1. The text need not be valid JSON: the parser judges that afterwards.
std::size_t NestingDepth(std::string_view text, std::size_t limit);

// True when the value nests at most limit levels, counted as NestingDepth counts them.
bool DepthAtMost(const nlohmann::json& value, std::size_t limit);

// The integer a JSON number holds, when it is one of type T within [lo, hi]: an integer, or a
// number written with a fraction or an exponent whose value is whole ("2.0", "1e3"). Nothing for
// any other value: a text, a fraction, a number outside T or outside the bounds. Converting only
// after these checks is what keeps "1e30" or a 20-digit number from being undefined behaviour.
template <class T>
std::optional<T> Integer(const nlohmann::json& v, T lo = std::numeric_limits<T>::lowest(),
                         T hi = std::numeric_limits<T>::max()) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    T out{};
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (!std::in_range<T>(u)) return std::nullopt;
        out = static_cast<T>(u);
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (!std::in_range<T>(i)) return std::nullopt;
        out = static_cast<T>(i);
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
        // T's lowest value and one past its highest are powers of two (or 0), exact as doubles.
        const double lowest = static_cast<double>(std::numeric_limits<T>::lowest());
        const double pastHighest = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
        if (d < lowest || d >= pastHighest) return std::nullopt;
        out = static_cast<T>(d);
    } else {
        return std::nullopt;
    }
    if (out < lo || out > hi) return std::nullopt;
    return out;
}

// A count or a size: an int that is not negative.
inline std::optional<int> Count(const nlohmann::json& v) { return Integer<int>(v, 0); }

}  // namespace engine::jsonchecks
