// The receive buffer's frame cutter against a plain reading of the same byte stream.
//
// The input is a list of deliveries, as the socket hands them over: a tag byte, then either a
// chunk (a length byte and that many bytes) or a repeat of the previous chunk (a count byte,
// times 8), so that a small input can push a long stream through the buffer and its
// compaction. Every cut frame must be the next frame of the stream, byte for byte, and the cutter
// must stop exactly where the stream holds a length below the header's.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "network/OVMessage.h"
#include "network/OVNetwork.h"

namespace {

using Buffer = OVNetwork::OVRecvBuffer;

int U16(const std::vector<std::uint8_t>& s, std::size_t at) { return (int(s[at]) << 8) | int(s[at + 1]); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Buffer* buffer = new Buffer();
    buffer->Reset();
    FuzzedDataProvider in(data, size);

    std::vector<std::uint8_t> stream;  // every byte delivered so far
    std::size_t expected = 0;          // where the next frame must begin in the stream
    std::size_t fed = 0;               // bytes of the stream handed to the buffer
    bool invalid = false;
    std::vector<std::uint8_t> chunk;
    const int header = OVMessageHeader::HeaderLength;

    auto onFrame = [&](std::uint16_t length, std::uint16_t type, const std::uint8_t* payload) {
        OVFUZZ_CHECK(expected + header <= stream.size());
        OVFUZZ_CHECK(U16(stream, expected) == length);
        OVFUZZ_CHECK(length >= header && expected + length <= fed);
        OVFUZZ_CHECK(U16(stream, expected + 2) == type);
        OVFUZZ_CHECK(std::memcmp(payload, stream.data() + expected + header, length - header) == 0);
        expected += length;
    };
    // Hands the stream's unfed bytes to the buffer, in as many reads as its free span needs.
    auto feed = [&] {
        while (!invalid && fed < stream.size()) {
            const auto span = buffer->PrepareRead();
            OVFUZZ_CHECK(!span.empty());
            const std::size_t n = std::min(span.size(), stream.size() - fed);
            std::memcpy(span.data(), stream.data() + fed, n);
            fed += n;
            invalid = buffer->Cut(static_cast<int>(n), onFrame) == Buffer::CutResult::InvalidLength;
        }
    };

    while (!invalid && in.remaining_bytes() > 0) {
        if (in.ConsumeBool()) {
            chunk = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegral<std::uint8_t>());
            stream.insert(stream.end(), chunk.begin(), chunk.end());
        } else {
            const int times = in.ConsumeIntegral<std::uint8_t>() * 8;
            for (int i = 0; i < times && stream.size() < (std::size_t(3) << 20); ++i)
                stream.insert(stream.end(), chunk.begin(), chunk.end());
        }
        feed();
    }

    // Whatever the cutter left is either the start of a frame still arriving, or a bad length.
    const std::size_t rest = stream.size() - expected;
    if (invalid) {
        OVFUZZ_CHECK(rest >= std::size_t(header) && U16(stream, expected) < header);
    } else if (rest >= std::size_t(header)) {
        const int length = U16(stream, expected);
        OVFUZZ_CHECK(length >= header && rest < std::size_t(length));
    }
    return 0;
}
