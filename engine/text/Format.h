#pragma once
// Composite formatting as the engine's class library does it: "{index[,alignment][:format]}"
// items, "{{" and "}}" for literal braces, standard numeric formats (D, F, N, X, E, G, P)
// and custom numeric formats ("0.00", "00", "#,##0").
//
// Limits, because formats also come from outside (update texts): an alignment is at most 999
// either way ("{0,-999}" .. "{0,999}") and a standard format's precision at most 99 ("X99");
// beyond either the format error is raised, so no format of a few bytes builds a huge text.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One formatting argument. Single and double precision stay apart because the
// class library prints them with different default precision. Every integer is held
// at 64 bits, so "X" of a negative int prints sixteen hex digits ("FFFFFFFFFFFFFFFF").
class FormatArg {
public:
    using Value = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, float, double, std::string>;

    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool v) : m_Value(v) {}
    FormatArg(char v) : m_Value(std::string(1, v)) {}
    FormatArg(signed char v) : m_Value(static_cast<std::int64_t>(v)) {}
    FormatArg(short v) : m_Value(static_cast<std::int64_t>(v)) {}
    FormatArg(int v) : m_Value(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : m_Value(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : m_Value(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned char v) : m_Value(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned short v) : m_Value(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned int v) : m_Value(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned long v) : m_Value(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned long long v) : m_Value(static_cast<std::uint64_t>(v)) {}
    FormatArg(float v) : m_Value(v) {}
    FormatArg(double v) : m_Value(v) {}
    FormatArg(const char* v) : m_Value(v ? Value(std::string(v)) : Value()) {}
    FormatArg(std::string v) : m_Value(std::move(v)) {}
    FormatArg(std::string_view v) : m_Value(std::string(v)) {}

    const Value& value() const { return m_Value; }

private:
    Value m_Value;
};

// Raised for a malformed format string or an index past the arguments, as the
// class library raises its format error.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string FormatComposite(std::string_view format, std::span<const FormatArg> args);

// The argument's text with an item format ("D4", "F2", "0.00", ""), as ToString(format) gives it.
std::string FormatValue(const FormatArg& arg, std::string_view itemFormat);

template <class... A>
std::string Format(std::string_view format, A&&... args) {
    const FormatArg list[] = {FormatArg(std::forward<A>(args))..., FormatArg()};
    return FormatComposite(format, std::span<const FormatArg>(list, sizeof...(A)));
}

}  // namespace engine
