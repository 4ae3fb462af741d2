/*
 * Draws random numbers from one four-word state shared by the process. value() and both Range
 * overloads take their bits from NextUInt, so one extra or missing draw shifts all later results.
 */
#include "engine/core/Random.h"

#include <chrono>

namespace engine {

namespace {

struct State {
    std::int32_t seed = 0;
    std::uint32_t s[4] = {};
    bool ready = false;
};

State& S() {
    static State s;
    return s;
}

void Seed(State& st, std::int32_t seed) {
    st.seed = seed;
    // Spread the seed over the four words (the generator must not start all zero).
    std::uint32_t x = static_cast<std::uint32_t>(seed);
    for (std::uint32_t& w : st.s) {
        // The + 1 moves seed 0 off zero: its first word becomes 1.
        x = 1812433253u * (x ^ (x >> 30)) + 1u;
        w = x;
    }
    st.ready = true;
}

}  // namespace

void Random::InitState(std::int32_t seed) { Seed(S(), seed); }

std::int32_t Random::seed() { return S().seed; }

std::uint32_t Random::NextUInt() {
    State& st = S();
    // An all-zero state would produce zeros forever, so an unseeded generator is seeded here
    // first.
    if (!st.ready) Seed(st, 0);
    std::uint32_t t = st.s[0] ^ (st.s[0] << 11);
    st.s[0] = st.s[1];
    st.s[1] = st.s[2];
    st.s[2] = st.s[3];
    st.s[3] = st.s[3] ^ (st.s[3] >> 19) ^ t ^ (t >> 8);
    return st.s[3];
}

int Random::Range(int a, int b) {
    // Equal bounds use up no draw, and the modulo below never sees a span of 0.
    if (a == b) return a;
    const bool up = a < b;
    const std::int64_t lo = up ? a : b;
    // Taken in 64 bits because the distance can exceed int: INT_MIN to INT_MAX spans 4294967295.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(up ? b : a) - lo);
    // Range(2, 5) and Range(5, 2) both have span 3; r of 0, 1, 2 gives 2, 3, 4 or 5, 4, 3.
    const std::uint64_t r = NextUInt() % span;
    // Ascending: [a, b). Descending: (b, a].
    return static_cast<int>(up ? lo + static_cast<std::int64_t>(r) : static_cast<std::int64_t>(a) - static_cast<std::int64_t>(r));
}

float Random::value() {
    // 23 bits, divided by the largest of them, so both 0 and 1 can come.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFF);
}

float Random::Range(float a, float b) {
    const float t = value();
    if (t >= 1.0f) return b;
    return a + (b - a) * t;
}

std::int32_t Random::ClockSeed() {
    const auto n = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(n) ^ (static_cast<std::uint64_t>(n) >> 32));
}

}  // namespace engine
