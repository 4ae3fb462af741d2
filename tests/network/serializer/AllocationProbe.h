#pragma once
// The largest single allocation made through operator new since the last reset, for tests that a
// hostile count read from a stream allocates nothing before the stream is checked. The probe
// replaces the global operator new of this test program (on top of malloc, which the sanitizers
// still watch).

#include <cstddef>

namespace ovtest {

void ResetLargestAllocation();
std::size_t LargestAllocation();

}  // namespace ovtest
