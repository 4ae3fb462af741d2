#pragma once
// The one source of random numbers of the process, seeded once (InitState) so that a run can be
// repeated draw for draw. A xorshift128 generator; ranges are mapped by hand rather than through
// the standard distributions, whose results differ between library versions.

#include <cstdint>

namespace engine {

class Random {
public:
    // Restarts the sequence from seed.
    static void InitState(std::int32_t seed);
    // The seed last given (0 before any InitState; the generator then runs from seed 0).
    static std::int32_t seed();

    // a <= r < b; a when a == b. With b < a: b < r <= a.
    static int Range(int a, int b);
    // a <= r <= b, both ends included (in either order).
    static float Range(float a, float b);
    // [0, 1], both ends included.
    static float value();
    // A 32-bit draw.
    static std::uint32_t NextUInt();

    // A seed taken from the clock, for a run that was given none.
    static std::int32_t ClockSeed();
};

}  // namespace engine
