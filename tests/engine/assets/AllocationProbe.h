#pragma once
// The largest single heap allocation made since the last Reset, for tests that show a reader
// never sizes a buffer from what a file merely declares. Counts every allocation of the process.

#include <cstddef>

namespace allocprobe {

void Reset();
std::size_t Largest();

}  // namespace allocprobe
