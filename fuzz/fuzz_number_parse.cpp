// Number parsing on any text, with the readers checked against each other and against the
// formatter: the 32-bit reader agrees with the 64-bit one, an integer text reads as the same
// double, and a number formatted with "R" (or "E16", "G17") reads back as the same number.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "engine/text/NumberFormat.h"
#include "engine/text/NumberParse.h"

namespace {

using engine::NumberParse;
using Status = NumberParse::Status;

// Aborting makes libFuzzer record the input as a crash. The printed text stops at its first NUL
// byte, so the saved input is the full evidence.
void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "finding: %s: \"%s\"\n", what, text.c_str());
    std::abort();
}

// Reads back with the parser of T's own width and compares exactly, with no tolerance; 0.0 and
// -0.0 compare equal, so a lost sign on zero passes.
template <class T>
void RoundTrip(T value, const char* format) {
    // NaN never equals itself, so the comparison below would fail on it.
    if (!std::isfinite(value)) return;
    const std::string text = engine::NumberFormat::Format(value, format);
    T back = 0;
    Status status;
    if constexpr (std::is_same_v<T, float>) {
        status = NumberParse::ParseSingle(text, back);
    } else {
        status = NumberParse::ParseDouble(text, back);
    }
    if (status != Status::Ok || back != value) Fail("a formatted number does not read back", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const double d = in.ConsumeFloatingPoint<double>();
    const float f = in.ConsumeFloatingPoint<float>();
    const std::string text = in.ConsumeRemainingBytesAsString();

    // The outputs start at 7, not 0, so that a failed read which zeroes its output shows up.
    std::int32_t i32 = 7;
    std::int64_t i64 = 7;
    double dv = 7;
    float fv = 7;
    const Status s32 = NumberParse::ParseInt32(text, i32);
    const Status s64 = NumberParse::ParseInt64(text, i64);
    const Status sd = NumberParse::ParseDouble(text, dv);
    const Status sf = NumberParse::ParseSingle(text, fv);

    if (s32 != Status::Ok && i32 != 7) Fail("a failed read changed its output", text);
    if (s64 == Status::Ok) {
        // For example, "3000000000" fits 64 bits only, so the 32-bit reader must report Overflow,
        // not Format.
        const bool fits = i64 >= INT32_MIN && i64 <= INT32_MAX;
        if (fits ? (s32 != Status::Ok || i32 != i64) : s32 != Status::Overflow) Fail("Int32 and Int64 disagree", text);
        // Above 2^53 the cast rounds: 9007199254740993 becomes 9007199254740992, and ParseDouble
        // must land on the same value.
        if (sd != Status::Ok || dv != static_cast<double>(i64)) Fail("an integer text reads as another double", text);
    } else if (s64 != s32) {
        Fail("Int32 and Int64 disagree on a non-number", text);
    }
    if (sd == Status::Format && sf != Status::Format) Fail("Double and Single disagree on the form", text);
    // The expected Single is rounded twice, text to double to float; rounding the text straight to
    // float can differ in the last bit.
    if (sd == Status::Ok && sf == Status::Ok && !std::isnan(dv) && fv != static_cast<float>(dv))
        Fail("Single is not the narrowed Double", text);

    // 17 significant digits identify any double (E16 is one digit plus 16 decimals), and 9 any
    // float.
    RoundTrip(d, "R");
    RoundTrip(d, "E16");
    RoundTrip(d, "G17");
    RoundTrip(f, "R");
    RoundTrip(f, "G9");
    return 0;
}
