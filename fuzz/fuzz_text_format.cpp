// Composite formatting and the numeric item formats on hostile format strings, as update texts
// and log lines bring them. A malformed format is a FormatError; anything else must come out
// with a size bounded by the format's own length (no format may build a huge text).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/text/Format.h"
#include "engine/text/NumberFormat.h"

namespace {

// The largest text one item may make: padding to the widest alignment plus the longest number
// (a double written out in full with the largest precision).
constexpr std::size_t kItemLimit = 4000;

void TooLong(std::size_t got, std::size_t limit) {
    std::fprintf(stderr, "finding: formatted text of %zu bytes, more than the %zu the format allows\n", got, limit);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::int64_t i = in.ConsumeIntegral<std::int64_t>();
    const std::uint64_t u = in.ConsumeIntegral<std::uint64_t>();
    const double d = in.ConsumeFloatingPoint<double>();
    const float f = in.ConsumeFloatingPoint<float>();
    const std::string s = in.ConsumeRandomLengthString(16);
    const bool composite = in.ConsumeBool();
    const std::string format = in.ConsumeRemainingBytesAsString();

    if (composite) {
        const engine::FormatArg args[] = {i, u, d, f, s, true, engine::FormatArg(), std::numeric_limits<double>::max()};
        try {
            const std::string out = engine::FormatComposite(format, args);
            // Every item takes at least three characters of the format ("{0}").
            const std::size_t limit = format.size() + (format.size() / 3 + 1) * kItemLimit;
            if (out.size() > limit) TooLong(out.size(), limit);
        } catch (const engine::FormatError&) {
        }
        return 0;
    }
    // One item format for each kind of number.
    const std::size_t limit = kItemLimit + format.size() * 8;
    auto check = [&](auto value) {
        try {
            const std::string out = engine::NumberFormat::Format(value, format);
            if (out.size() > limit) TooLong(out.size(), limit);
        } catch (const engine::FormatError&) {
        }
    };
    check(i);
    check(u);
    check(d);
    check(f);
    return 0;
}
