// The binary formatter's readers on hostile bytes, with a round trip as the oracle.
//
// The input is the byte order, a short program of reads (and seeks) and the stream they read.
// A read either fails with the formatter's error or returns a value; packing that value again
// must give back exactly the bytes the read consumed (booleans and Base64 texts excepted, whose
// readers accept more than one spelling).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "network/OVBinaryFomatter.h"

// Replays a fuzzer-chosen sequence of reads over one byte stream and checks them against a second
// formatter that writes each value back. Both formatters share one byte order. The reader keeps
// its position between steps, so a read or seek decides where the next step starts, while the
// writer is emptied before each step. After a successful read, the bytes written are compared with
// the stream bytes between the reader's old and new positions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool big = in.ConsumeBool();
    // The provider takes integers from the end of the input and byte runs from its front. The last
    // byte therefore sets the byte order, the one before it the program's length, and the program
    // itself is the start of the input. A short input just yields a shorter program.
    const std::vector<std::uint8_t> program = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 48));
    const std::vector<std::uint8_t> stream = in.ConsumeRemainingBytes<std::uint8_t>();

    OVBinaryFomatter reader(stream);
    reader.SetBigEndian(big);
    OVBinaryFomatter writer;
    writer.SetBigEndian(big);
    FuzzedDataProvider steps(program.data(), program.size());

    // Each step uses at least its operation byte, so the loop ends. A step with a small count
    // takes 3 bytes and one with a full int 6, so 48 bytes give at most 16 steps. If the program
    // runs out mid-step, the provider returns range minimums: the flag reads false and count
    // becomes INT_MIN.
    while (steps.remaining_bytes() > 0) {
        const int op = steps.ConsumeIntegralInRange(0, 31);
        // Counts of the fixed-count forms: usually small, sometimes anything an int holds.
        const int count = steps.ConsumeBool() ? steps.ConsumeIntegralInRange(-1, 40) : steps.ConsumeIntegral<int>();
        const std::int64_t before = reader.Position();
        writer.Clear();
        bool compare = true;
        try {
            switch (op) {
                // The type each Unpack returns selects the Pack overload. Holding a value in a
                // wider temporary could pick another overload and change the bytes written.
                case 0:
                    writer.Pack(reader.UnpackByte());
                    break;
                case 1:
                    writer.Pack(reader.UnpackSByte());
                    break;
                case 2:
                    reader.UnpackBoolean();
                    compare = false;
                    break;
                case 3:
                    // The read happens inside the check's argument, so the macro has to evaluate
                    // it in every build, or the step would read nothing.
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackChar()));
                    break;
                case 4:
                    writer.Pack(reader.UnpackInt16());
                    break;
                case 5:
                    writer.Pack(reader.UnpackUInt16());
                    break;
                case 6:
                    writer.Pack(reader.UnpackInt32());
                    break;
                case 7:
                    writer.Pack(reader.UnpackUInt32());
                    break;
                case 8:
                    writer.Pack(reader.UnpackInt64());
                    break;
                case 9:
                    writer.Pack(reader.UnpackUInt64());
                    break;
                case 10:
                    writer.Pack(reader.UnpackFloat());
                    break;
                case 11:
                    writer.Pack(reader.UnpackDouble());
                    break;
                case 12: {
                    const std::u16string chars = reader.UnpackChars();
                    // The span only borrows the characters, so the string must outlive the Pack
                    // call.
                    OVFUZZ_CHECK(writer.Pack(std::span<const char16_t>(chars.data(), chars.size())));
                    break;
                }
                case 13: {
                    const std::u16string chars = reader.UnpackChars(count);
                    // A negative count must give an empty result: for -1 the expected size is 0.
                    OVFUZZ_CHECK(chars.size() == std::size_t(std::max(count, 0)));
                    OVFUZZ_CHECK(writer.Pack(std::span<const char16_t>(chars.data(), chars.size()), int(chars.size())));
                    break;
                }
                case 14:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackString()));
                    break;
                case 15:
                    reader.UnpackBase64String();
                    compare = false;
                    break;
                case 16:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackBytes()));
                    break;
                case 17: {
                    const auto v = reader.UnpackBytes(count);
                    OVFUZZ_CHECK(v.size() == std::size_t(std::max(count, 0)));
                    writer.Pack(v, count);
                    break;
                }
                case 18:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackSBytes()));
                    break;
                case 19: {
                    const auto v = reader.UnpackSBytes(count);
                    OVFUZZ_CHECK(v.size() == std::size_t(std::max(count, 0)));
                    writer.Pack(v, count);
                    break;
                }
                case 20:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackInt16s()));
                    break;
                case 21:
                    writer.Pack(reader.UnpackUInt16s(count), count);
                    break;
                case 22:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackInt32s()));
                    break;
                case 23:
                    writer.Pack(reader.UnpackUInt32s(count), count);
                    break;
                case 24:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackInt64s()));
                    break;
                case 25:
                    writer.Pack(reader.UnpackUInt64s(count), count);
                    break;
                case 26:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackListFloat()));
                    break;
                case 27:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackListString()));
                    break;
                case 28:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackDictionInt32Int32()));
                    break;
                case 29:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackDictionStringString()));
                    break;
                case 30:
                    OVFUZZ_CHECK(writer.Pack(reader.UnpackUInt64s()));
                    break;
                // Only 31 lands here, so a new case also needs a wider range for op. The remainder
                // keeps the sign of count, giving moves of -15 to 15: 40 moves by 8, -1 by -1.
                default:
                    reader.Seek(count % 16, OVBinaryFomatter::SeekOrigin::Current);
                    compare = false;
                    break;
            }
        } catch (const OVBinaryFomatterError&) {
            continue;
        }
        if (!compare) continue;
        const std::int64_t after = reader.Position();
        const std::vector<std::uint8_t> again = writer.ToArray();
        if (after == before) {
            // Nothing read (a count of zero), possibly from a position past the end.
            OVFUZZ_CHECK(again.empty());
            continue;
        }
        // These bounds make the iterator arithmetic below valid. They come after the zero-length
        // case, where the position may lie outside the stream.
        OVFUZZ_CHECK(before >= 0 && after > before && after <= std::int64_t(stream.size()));
        // Sizes are compared first because std::equal takes its length from again alone. A read
        // from 4 to 10 must give 6 bytes.
        OVFUZZ_CHECK(again.size() == std::size_t(after - before));
        // Comparing bytes rather than values lets a NaN pass, which would not equal itself.
        OVFUZZ_CHECK(std::equal(again.begin(), again.end(), stream.begin() + before));
    }
    return 0;
}
