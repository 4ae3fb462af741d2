// The "struct" module through a Lua state: struct.size, struct.pack and struct.unpack with a
// format, values and data from the input. Errors are Lua errors; what packs must be as long as
// struct.size says (for formats of fixed size) and must unpack again.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "lualib/LuaApi.h"
#include "lualib/LuaStruct.h"

namespace {

// Numbers a script might hand over: edges of every width, non-finite ones and plain small ones.
double Number(FuzzedDataProvider& in) {
    static const double edges[] = {0.0,
                                   -0.0,
                                   1.0,
                                   -1.0,
                                   0.5,
                                   127.0,
                                   128.0,
                                   255.0,
                                   256.0,
                                   65535.0,
                                   65536.0,
                                   2147483647.0,
                                   2147483648.0,
                                   -2147483648.0,
                                   4294967296.0,
                                   9007199254740992.0,
                                   1.8446744073709552e19,
                                   -9.2233720368547758e18,
                                   1e300,
                                   -1e300,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return edges[in.ConsumeIntegralInRange<std::size_t>(0, std::size(edges) - 1)];
        case 1:
            return in.ConsumeIntegralInRange(-300, 300);
        default:
            return in.ConsumeFloatingPoint<double>();
    }
}

// Calls struct.<name> with the values on the stack above it; true when it returned.
bool Call(lua_State* L, int nargs) { return lua_pcall(L, nargs, LUA_MULTRET, 0) == 0; }

void PushFunction(lua_State* L, const char* name) {
    lua_getglobal(L, "struct");
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
}

}  // namespace

// One interpreter for the whole run, closed at exit.
static lua_State* L = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    L = ovfuzz::NewLuaState();
    lua_pushcfunction(L, luaopen_struct);
    lua_call(L, 0, 0);
    std::atexit([] { lua_close(L); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string format = in.ConsumeRandomLengthString(48);
    lua_settop(L, 0);

    if (in.ConsumeBool()) {
        // unpack(format, data [, position])
        const bool withPosition = in.ConsumeBool();
        const double position = withPosition ? Number(in) : 0.0;
        const std::string bytes = in.ConsumeRemainingBytesAsString();
        PushFunction(L, "unpack");
        lua_pushlstring(L, format.data(), format.size());
        lua_pushlstring(L, bytes.data(), bytes.size());
        if (withPosition) lua_pushnumber(L, position);
        if (Call(L, withPosition ? 3 : 2)) {
            // The last result is the next position: past what was read, which lies within the data
            // (an empty format reads nothing and may stand anywhere from the given position on).
            const double next = lua_tonumber(L, -1);
            const double limit = std::max(double(bytes.size()) + 1, withPosition ? position : 1.0);
            if (!(next >= 1 && next <= limit))
                std::fprintf(stderr, "finding: unpack('%s', %zu bytes, %g) -> next %g\n", format.c_str(), bytes.size(),
                             position, next);
            OVFUZZ_CHECK(next >= 1 && next <= limit);
        }
    } else {
        // pack(format, values...), then size(format) and unpack of what was packed.
        PushFunction(L, "pack");
        lua_pushlstring(L, format.data(), format.size());
        int nargs = 1;
        while (in.remaining_bytes() > 0 && nargs < 24) {
            if (in.ConsumeBool()) {
                lua_pushnumber(L, Number(in));
            } else {
                const std::string text = in.ConsumeRandomLengthString(40);
                lua_pushlstring(L, text.data(), text.size());
            }
            ++nargs;
        }
        if (!Call(L, nargs)) return 0;
        std::size_t length = 0;
        const char* packed = lua_tolstring(L, -1, &length);
        OVFUZZ_CHECK(packed != nullptr);
        const std::string bytes(packed, length);
        lua_settop(L, 0);
        PushFunction(L, "size");
        lua_pushlstring(L, format.data(), format.size());
        const bool fixed = format.find_first_of("sc") == std::string::npos;
        if (Call(L, 1) && fixed) OVFUZZ_CHECK(lua_tonumber(L, -1) == double(length));
        lua_settop(L, 0);
        PushFunction(L, "unpack");
        lua_pushlstring(L, format.data(), format.size());
        lua_pushlstring(L, bytes.data(), bytes.size());
        if (fixed) OVFUZZ_CHECK(Call(L, 2));
    }
    lua_settop(L, 0);
    return 0;
}
