// The MS-NRBF reader on hostile bytes (a floor's map as a bundle carries it): it must refuse
// with an error or yield a graph that round-trips through the writer, without crashing or
// allocating more than the input can justify. The body is shared with the corpus replay test.

#include <cstdint>

#include "fuzz/NrbfFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovfuzz::NrbfReaderInput(data, size);
    return 0;
}
