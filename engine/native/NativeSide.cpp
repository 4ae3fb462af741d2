/*
 * Converts values that cross to and from the native side, and holds the one native side in use.
 * ConvertNativeValue answers an empty value with the target's neutral value and takes most numeric
 * targets through ToNumeric, which reads texts with ParseNumber. Content that cannot be read as
 * the target becomes zero, false or empty instead of an error. Native() and SetNative() share a
 * single slot, filled with a RecordingNativeSide on first use if nothing was set.
 */
#include "engine/native/NativeSide.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "engine/native/RecordingNativeSide.h"

namespace engine {

namespace {

// Drops the fraction toward zero (2.9 gives 2, -2.9 gives -2) and saturates at the ends. The
// checks come before the cast because casting a NaN or an out-of-range double to an integer is
// undefined.
std::int64_t SaturatingInt64(double d) {
    if (std::isnan(d)) return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (d >= kLimit) return std::numeric_limits<std::int64_t>::max();
    // Strictly less, because -2^63 itself fits in the type.
    if (d < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// 3000000000 becomes 2147483647, where a plain cast would wrap to -1294967296.
std::int32_t SaturatingInt32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Returns a view into the caller's characters, so the text must outlive the result.
std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Only a is folded to lower case, so b must already be lower case.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

// A text read as a number: an integer when the whole text is one, else a
// floating-point number, else nothing.
std::variant<std::monostate, std::int64_t, double> ParseNumber(std::string_view text) {
    text = TrimmedView(text);
    // from_chars accepts a leading minus but no plus, so "+5" needs its sign removed to read as 5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::monostate{};
    std::int64_t i = 0;
    auto [iend, iec] = std::from_chars(text.data(), text.data() + text.size(), i);
    // Requires the whole text to be used. "12.5" stops at the dot and a number too large for 64
    // bits reports a range error, so both go on to the floating-point attempt.
    if (iec == std::errc{} && iend == text.data() + text.size()) return i;
    double d = 0;
    auto [dend, dec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (dec == std::errc{} && dend == text.data() + text.size()) return d;
    if (dec == std::errc::result_out_of_range && dend == text.data() + text.size()) {
        return text.front() == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return std::monostate{};
}

// The value as a double and as an integer, for the numeric targets.
struct Numeric {
    // Tells which of the two forms is the source; the other is derived from it and may have lost
    // digits or the fraction.
    bool isInteger = true;
    std::int64_t i = 0;
    double d = 0;
};

Numeric ToNumeric(const NativeValue& value) {
    return std::visit(
        [](const auto& v) -> Numeric {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<V, bool>) {
                return {true, v ? 1 : 0, v ? 1.0 : 0.0};
            } else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>) {
                return {true, static_cast<std::int64_t>(v), static_cast<double>(v)};
            } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
                const double d = static_cast<double>(v);
                // Both forms are filled: 2.9 gives i = 2 for the integer targets and d = 2.9 for
                // the others.
                return {false, SaturatingInt64(d), d};
            } else if constexpr (std::is_same_v<V, NativeBytes> || std::is_same_v<V, NativeObject>) {
                // Bytes and objects have no numeric reading and count as the integer 0, as does a
                // text that is not a number.
                return {};
            } else {
                // The remaining alternative is text. A new alternative in NativeValue would also
                // land here unless it gets its own branch above.
                const auto parsed = ParseNumber(v);
                if (const auto* i = std::get_if<std::int64_t>(&parsed)) return {true, *i, static_cast<double>(*i)};
                if (const auto* d = std::get_if<double>(&parsed)) return {false, SaturatingInt64(*d), *d};
                return {};
            }
        },
        value);
}

// to_chars without a precision writes the shortest text that reads back as the same value. T must
// stay the value's own type: 0.1f gives "0.1", but widened to double it would give
// "0.10000000149011612". NaN and the infinities are spelled out because to_chars would write "nan"
// and "inf".
template <class T>
std::string ShortestText(T v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc{}) return "0";
    return std::string(buffer, end);
}

}  // namespace

NativeValue NeutralNativeValue(NativeType type) {
    switch (type) {
        case NativeType::Void:
            return std::monostate{};
        case NativeType::Bool:
            return false;
        case NativeType::Int:
            return std::int32_t{0};
        case NativeType::Long:
            return std::int64_t{0};
        case NativeType::Float:
            return 0.f;
        case NativeType::Double:
            return 0.0;
        // Text, bytes and objects have no neutral content, so they stay empty and a caller can
        // tell absent from an empty string.
        case NativeType::String:
            return std::monostate{};
        case NativeType::Bytes:
            return std::monostate{};
        case NativeType::Object:
            return std::monostate{};
    }
    return std::monostate{};
}

// The result holds the target's own alternative, or is empty for Void and where a String, Bytes or
// Object cannot be made. The Bool and number targets always give a value.
NativeValue ConvertNativeValue(const NativeValue& value, NativeType type) {
    if (std::holds_alternative<std::monostate>(value)) return NeutralNativeValue(type);
    switch (type) {
        case NativeType::Void:
            return std::monostate{};
        case NativeType::Bool: {
            if (const auto* b = std::get_if<bool>(&value)) return *b;
            // The two words are tried before numbers: " TRUE " is true, "2" is true through its
            // number, and "yes" is false because it has none.
            if (const auto* s = std::get_if<std::string>(&value)) {
                const std::string_view text = TrimmedView(*s);
                if (EqualsIgnoreAsciiCase(text, "true")) return true;
                if (EqualsIgnoreAsciiCase(text, "false")) return false;
            }
            const Numeric n = ToNumeric(value);
            // Tests the double for non-integers, so 0.5 is true although its integer form is 0.
            // NaN differs from 0 and needs its own check to come out false.
            return n.isInteger ? n.i != 0 : (n.d != 0 && !std::isnan(n.d));
        }
        case NativeType::Int:
            // Saturates twice: 1e300 becomes the largest 64-bit integer, then the largest 32-bit
            // one.
            return SaturatingInt32(ToNumeric(value).i);
        case NativeType::Long:
            return ToNumeric(value).i;
        case NativeType::Float: {
            if (const auto* f = std::get_if<float>(&value)) return *f;
            const Numeric n = ToNumeric(value);
            // Converting from the integer rounds once; going through the double could round a
            // large value twice.
            if (n.isInteger) return static_cast<float>(n.i);
            // Beyond the float range the value becomes an infinity rather than undefined.
            if (std::isfinite(n.d) && std::fabs(n.d) > std::numeric_limits<float>::max())
                return n.d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            return static_cast<float>(n.d);
        }
        case NativeType::Double: {
            const Numeric n = ToNumeric(value);
            return n.isInteger ? static_cast<double>(n.i) : n.d;
        }
        case NativeType::String:
            return std::visit(
                [](const auto& v) -> NativeValue {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, std::monostate>) {
                        return std::monostate{};
                    } else if constexpr (std::is_same_v<V, bool>) {
                        return std::string(v ? "true" : "false");
                    } else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>) {
                        return std::to_string(v);
                    } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
                        return ShortestText(v);
                    } else if constexpr (std::is_same_v<V, NativeBytes>) {
                        // Copies byte for byte with no encoding check, zeros included. The Bytes
                        // target does the reverse, so a text survives the trip there and back.
                        return std::string(v.begin(), v.end());
                    } else if constexpr (std::is_same_v<V, NativeObject>) {
                        return std::monostate{};
                    } else {
                        return v;
                    }
                },
                value);
        case NativeType::Bytes:
            if (const auto* b = std::get_if<NativeBytes>(&value)) return *b;
            if (const auto* s = std::get_if<std::string>(&value)) return NativeBytes(s->begin(), s->end());
            return std::monostate{};
        case NativeType::Object:
            if (const auto* o = std::get_if<NativeObject>(&value)) {
                // Folds a null object into the empty value, leaving callers one form of null to
                // test.
                if (o->IsNull()) return std::monostate{};
                return *o;
            }
            return std::monostate{};
    }
    return std::monostate{};
}

const char* NativeTypeName(NativeType type) {
    switch (type) {
        case NativeType::Void:
            return "void";
        case NativeType::Bool:
            return "bool";
        case NativeType::Int:
            return "int";
        case NativeType::Long:
            return "long";
        case NativeType::Float:
            return "float";
        case NativeType::Double:
            return "double";
        case NativeType::String:
            return "string";
        case NativeType::Bytes:
            return "bytes";
        case NativeType::Object:
            return "object";
    }
    return "void";
}

// The case numbers are the positions of the alternatives in NativeValue, so reordering that
// variant means changing them here. The empty value has index 0 and falls to the default.
NativeType NativeTypeOf(const NativeValue& value) {
    switch (value.index()) {
        case 1:
            return NativeType::Bool;
        case 2:
            return NativeType::Int;
        case 3:
            return NativeType::Long;
        case 4:
            return NativeType::Float;
        case 5:
            return NativeType::Double;
        case 6:
            return NativeType::String;
        case 7:
            return NativeType::Bytes;
        case 8:
            return NativeType::Object;
        default:
            return NativeType::Void;
    }
}

NativeSide::~NativeSide() = default;

namespace {

// A static inside the function is built on first call, so the slot is ready even when used during
// the start-up of other static objects.
std::unique_ptr<NativeSide>& NativeSlot() {
    static std::unique_ptr<NativeSide> s_native;
    return s_native;
}

}  // namespace

// The reference stays good until SetNative replaces the side, so it should not be kept across such
// a call.
NativeSide& Native() {
    auto& slot = NativeSlot();
    if (!slot) slot = std::make_unique<RecordingNativeSide>();
    return *slot;
}

// Takes ownership and destroys the previous side. After a null, the next Native() makes a new
// RecordingNativeSide.
void SetNative(std::unique_ptr<NativeSide> side) { NativeSlot() = std::move(side); }

}  // namespace engine
