/*
 * Converts between Lua values and packed binary strings under the direction of a format string,
 * and computes the length a fixed-size format takes. Pack, Unpack and Size each walk the format
 * one letter at a time: HeaderOption first absorbs letters that change byte order or alignment,
 * then OptionSize consumes a count where the letter takes one, and Padding aligns the item. Byte
 * order and alignment live in a Header local to the call, so nothing carries over from one call to
 * the next. Errors leave through luaL_error and its relatives, which do not return, so the code
 * after a failed check relies on the check having held.
 */
#include "lualib/LuaStruct.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "lualib/OVLuaGuard.h"

namespace {

// Also the length of the scratch array in PutInteger, so the limit enforced by OptionSize and that
// buffer move together.
constexpr int kMaxIntSize = 16;

// The single char in front pushes the union to the first offset that suits its strictest member,
// so that offset is the alignment used for a bare '!'.
struct NativeAlign {
    char c;
    union {
        double d;
        void* p;
        long l;
    } u;
};
constexpr std::size_t kNativeAlign = offsetof(NativeAlign, u);

// Copies the first byte of a 16-bit 1: it is 1 when the low byte is stored first and 0 otherwise.
bool NativeLittle() {
    const std::uint16_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 1;
}

// Settings in force at the current point of a format. They start as native byte order with no
// padding, since a maxAlign of 1 makes Padding answer 0, and a change affects only the items after
// it.
struct Header {
    bool little = NativeLittle();
    std::size_t maxAlign = 1;
};

// Reads an optional decimal count after a format letter.
std::size_t ReadCount(const char** fmt, std::size_t def) {
    // Only a missing count yields the default; a written 0 comes back as 0, which is how "c0"
    // stays distinct from "c".
    if (!std::isdigit(static_cast<unsigned char>(**fmt))) return def;
    std::size_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(**fmt))) {
        // Tested before the multiplication so that n * 10 + 9 cannot wrap. The digits not consumed
        // stay in the format, where the caller's loop knows no digit as an option.
        if (n > (std::numeric_limits<std::size_t>::max() - 9) / 10) break;  // absurd counts stop growing
        n = n * 10 + static_cast<std::size_t>(*(*fmt)++ - '0');
    }
    return n;
}

// Size of the item an option denotes, or 0 for header options and strings of open length.
std::size_t OptionSize(lua_State* L, char opt, const char** fmt) {
    switch (opt) {
        case 'B':
        case 'b':
        case 'x':
            return 1;
        case 'H':
        case 'h':
            return sizeof(short);
        case 'L':
        case 'l':
            return sizeof(long);
        case 'T':
            return sizeof(std::size_t);
        case 'f':
            return sizeof(float);
        case 'd':
            return sizeof(double);
        case 'c':
            // A plain "c" is one byte. The 0 from "c0" is a marker: Pack takes the whole string,
            // Unpack takes the length from the preceding result, and Size refuses it.
            return ReadCount(fmt, 1);
        case 'i':
        case 'I': {
            const std::size_t n = ReadCount(fmt, sizeof(int));
            if (n < 1 || n > static_cast<std::size_t>(kMaxIntSize)) {
                luaL_error(L, "integral size %d is out of limits [1,%d]", static_cast<int>(n), kMaxIntSize);
            }
            return n;
        }
        default:
            return 0;
    }
}

// Bytes to insert before an item so that it starts on a multiple of its alignment. For offset 5,
// size 4 and maxAlign 8 the alignment is 4, 5 & 3 is 1, and the padding is 3; at offset 8 the
// final mask turns 4 into 0. Character data is not aligned, whatever its length.
std::size_t Padding(lua_State* L, std::size_t offset, char opt, std::size_t size, const Header& h) {
    if (size <= 1 || opt == 'c' || opt == 's' || opt == 'x') return 0;
    // The smaller of the two wins: an "i3" under "!2" aligns to 2 and passes, while under "!8" it
    // gives 3 and is refused below.
    std::size_t align = size < h.maxAlign ? size : h.maxAlign;
    if (align <= 1) return 0;
    // An item size below the maximum (an odd "i3") can still be no power of 2.
    if ((align & (align - 1)) != 0) {
        luaL_error(L, "alignment %s is not a power of 2", std::to_string(align).c_str());
    }
    return (align - (offset & (align - 1))) & (align - 1);
}

// Handles the options that change the header; answers whether opt was one of them.
bool HeaderOption(lua_State* L, char opt, const char** fmt, Header* h) {
    switch (opt) {
        case ' ':
            return true;
        case '>':
            h->little = false;
            return true;
        case '<':
            h->little = true;
            return true;
        case '=':
            h->little = NativeLittle();
            return true;
        case '!': {
            const std::size_t align = ReadCount(fmt, kNativeAlign);
            // Zero needs its own test because 0 & (0 - 1) is 0 and would pass the power-of-2
            // check.
            if (align == 0) luaL_error(L, "alignment 0 is invalid");
            // Refused as it is read, even when no item of the format would need padding.
            if ((align & (align - 1)) != 0) {
                luaL_error(L, "alignment %s is not a power of 2", std::to_string(align).c_str());
            }
            h->maxAlign = align;
            return true;
        }
        default:
            return false;
    }
}

// strchr also matches the terminating zero of the list, hence the separate test for '\0'.
bool IsItemOption(char opt) { return std::strchr("bBhHlLTiIcsfdx", opt) != nullptr && opt != '\0'; }

void BadOption(lua_State* L, char opt) { luaL_error(L, "invalid format option '%c'", opt); }

// Lua numbers to 64-bit two's complement without undefined conversions.
std::uint64_t ToBits(lua_Number n, bool isSigned) {
    if (std::isnan(n)) return 0;
    n = std::trunc(n);
    // Negative numbers take the signed route even for unsigned options, so they wrap instead of
    // clamping at 0: -1 becomes all ones and "B" writes 0xFF.
    if (n < 0 || isSigned) {
        // Out-of-range values clamp to the nearest limit. The bounds are powers of two, which a
        // double holds exactly, whereas the largest 64-bit integers themselves would be rounded.
        if (n <= -9223372036854775808.0) return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min());
        if (n >= 9223372036854775808.0) {
            if (!isSigned) return std::numeric_limits<std::uint64_t>::max();
            return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        }
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
    }
    if (n >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(n);
}

// Lays the bytes out lowest first, then emits them forwards or backwards. 258 in four bytes is 02
// 01 00 00 little-endian and 00 00 01 02 big-endian. A value too wide for size loses its high
// bytes: 300 in one byte is stored as 44.
void PutInteger(luaL_Buffer* b, std::uint64_t v, bool negative, std::size_t size, bool little) {
    unsigned char bytes[kMaxIntSize];
    if (size > static_cast<std::size_t>(kMaxIntSize)) size = kMaxIntSize;  // OptionSize refuses larger ones
    for (std::size_t i = 0; i < size; ++i) {
        // v has only eight bytes and a shift by 64 or more is undefined, so wider integers are
        // filled with sign bytes.
        bytes[i] = i < 8 ? static_cast<unsigned char>(v >> (8 * i)) : (negative ? 0xFF : 0x00);
    }
    for (std::size_t i = 0; i < size; ++i) luaL_addchar(b, static_cast<char>(bytes[little ? i : size - 1 - i]));
}

void PutBytes(luaL_Buffer* b, const void* data, std::size_t size, bool little) {
    const auto* p = static_cast<const unsigned char*>(data);
    const bool swap = little != NativeLittle();
    for (std::size_t i = 0; i < size; ++i) luaL_addchar(b, static_cast<char>(p[swap ? size - 1 - i : i]));
}

int Pack(lua_State* L) {
    const char* fmt = luaL_checkstring(L, 1);
    Header h;
    int arg = 2;
    std::size_t total = 0;
    luaL_Buffer b;
    // An open buffer may keep pieces on the Lua stack, so the arguments are read by absolute index
    // and nothing may be left pushed between additions.
    luaL_buffinit(L, &b);
    while (*fmt != '\0') {
        const char opt = *fmt++;
        if (HeaderOption(L, opt, &fmt, &h)) continue;
        if (!IsItemOption(opt)) BadOption(L, opt);
        std::size_t size = OptionSize(L, opt, &fmt);
        const std::size_t pad = Padding(L, total, opt, size, h);
        for (std::size_t i = 0; i < pad; ++i) luaL_addchar(&b, '\0');
        total += pad;
        switch (opt) {
            case 'x':
                luaL_addchar(&b, '\0');
                break;
            case 'b':
            case 'h':
            case 'l':
            case 'i':
            case 'B':
            case 'H':
            case 'L':
            case 'T':
            case 'I': {
                const lua_Number n = luaL_checknumber(L, arg++);
                // Lowercase integer letters are the signed ones, which decides where ToBits
                // clamps.
                const bool isSigned = std::islower(static_cast<unsigned char>(opt)) != 0;
                PutInteger(&b, ToBits(n, isSigned), n < 0, size, h.little);
                break;
            }
            case 'f': {
                const float f = static_cast<float>(luaL_checknumber(L, arg++));
                PutBytes(&b, &f, sizeof f, h.little);
                break;
            }
            case 'd': {
                const double d = luaL_checknumber(L, arg++);
                PutBytes(&b, &d, sizeof d, h.little);
                break;
            }
            case 'c':
            case 's': {
                std::size_t len = 0;
                const char* s = luaL_checklstring(L, arg, &len);
                if (opt == 'c') {
                    if (size == 0) size = len;
                    luaL_argcheck(L, len >= size, arg, "string too short");
                    // A longer string is accepted and cut to size; only a shorter one is an error.
                    luaL_addlstring(&b, s, size);
                } else {
                    // Unpack ends an 's' at the first zero, so an embedded one would not survive
                    // the round trip.
                    luaL_argcheck(L, std::strlen(s) == len, arg, "string contains zeros");
                    luaL_addlstring(&b, s, len);
                    luaL_addchar(&b, '\0');
                    size = len + 1;
                }
                ++arg;
                break;
            }
            default:
                break;
        }
        // For "c0" and 's' size was replaced by the length really written, which keeps total equal
        // to the output offset that Padding needs.
        total += size;
    }
    luaL_pushresult(&b);
    return 1;
}

// Rebuilds the value from its lowest byte upwards; beyond eight bytes only the low eight count.
std::uint64_t GetInteger(const unsigned char* p, std::size_t size, bool little, bool isSigned) {
    std::uint64_t v = 0;
    const std::size_t used = size < 8 ? size : 8;
    for (std::size_t i = 0; i < used; ++i) {
        const unsigned char byte = little ? p[i] : p[size - 1 - i];
        v |= static_cast<std::uint64_t>(byte) << (8 * i);
    }
    if (isSigned && size < 8) {
        const std::uint64_t sign = std::uint64_t{1} << (size * 8 - 1);
        // Sign extension without a branch. The byte 0xFE gives 254 ^ 128 = 126, then 126 - 128 =
        // -2; 0x7F gives 255 - 128 = 127. Eight-byte values already fill v and skip this.
        v = (v ^ sign) - sign;
    }
    return v;
}

void GetBytes(void* out, const unsigned char* p, std::size_t size, bool little) {
    auto* o = static_cast<unsigned char*>(out);
    const bool swap = little != NativeLittle();
    for (std::size_t i = 0; i < size; ++i) o[i] = p[swap ? size - 1 - i : i];
}

int Unpack(lua_State* L) {
    const char* fmt = luaL_checkstring(L, 1);
    std::size_t ld = 0;
    const char* data = luaL_checklstring(L, 2, &ld);
    const lua_Number init = luaL_optnumber(L, 3, 1);
    // Written so that NaN fails it too.
    luaL_argcheck(L, init >= 1, 3, "offset must be 1 or greater");
    // A position past the end (however large, infinity included) reads no item: it stands one
    // past the end, where every item is refused, and a format without items answers it back.
    const bool beyond = !(init < static_cast<lua_Number>(ld) + 2);
    // pos counts from zero. With four bytes of data, init 5 gives pos 4, the valid end, while init
    // 6 counts as beyond and gives pos 5.
    std::size_t pos = beyond ? ld + 1 : static_cast<std::size_t>(init) - 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    Header h;
    int results = 0;
    while (*fmt != '\0') {
        const char opt = *fmt++;
        if (HeaderOption(L, opt, &fmt, &h)) continue;
        if (!IsItemOption(opt)) BadOption(L, opt);
        std::size_t size = OptionSize(L, opt, &fmt);
        // Alignment is measured from the start of the data, not from init, so resuming midway
        // finds the same padding as reading from the start.
        pos += Padding(L, pos, opt, size, h);
        if (opt == 'c' && size == 0) {
            // Without the check on results, the top of the stack could be one of the call's own
            // arguments.
            if (results == 0 || !lua_isnumber(L, -1)) luaL_error(L, "format 'c0' needs a previous size");
            const lua_Number n = lua_tonumber(L, -1);
            // The size is consumed and not returned: "Bc0" on a byte 3 followed by "abcd" yields
            // "abc" and the next position 5.
            lua_pop(L, 1);
            --results;
            if (!(n >= 0)) luaL_error(L, "format 'c0' needs a non-negative size");
            // The count came from the data: compare before converting, a huge one is no size_t.
            const std::size_t left = pos <= ld ? ld - pos : 0;
            if (!(n < static_cast<lua_Number>(left) + 1)) luaL_error(L, "data string too short");
            size = static_cast<std::size_t>(n);
        }
        // pos is compared first because ld - pos would wrap if pos were past the end.
        if (pos > ld || size > ld - pos) luaL_error(L, "data string too short");
        // One slot for this item and one for the final position.
        luaL_checkstack(L, 2, "too many results");
        switch (opt) {
            case 'x':
                break;
            case 'b':
            case 'h':
            case 'l':
            case 'i': {
                const auto v = static_cast<std::int64_t>(GetInteger(bytes + pos, size, h.little, true));
                lua_pushnumber(L, static_cast<lua_Number>(v));
                ++results;
                break;
            }
            case 'B':
            case 'H':
            case 'L':
            case 'T':
            case 'I':
                lua_pushnumber(L, static_cast<lua_Number>(GetInteger(bytes + pos, size, h.little, false)));
                ++results;
                break;
            case 'f': {
                float f;
                GetBytes(&f, bytes + pos, sizeof f, h.little);
                lua_pushnumber(L, f);
                ++results;
                break;
            }
            case 'd': {
                double d;
                GetBytes(&d, bytes + pos, sizeof d, h.little);
                lua_pushnumber(L, d);
                ++results;
                break;
            }
            case 'c':
                lua_pushlstring(L, data + pos, size);
                ++results;
                break;
            case 's': {
                const void* end = std::memchr(data + pos, '\0', ld - pos);
                if (end == nullptr) luaL_error(L, "unfinished string in data");
                // Counts the terminator so that pos moves past it, though the pushed string leaves
                // it out.
                size = static_cast<std::size_t>(static_cast<const char*>(end) - (data + pos)) + 1;
                lua_pushlstring(L, data + pos, size - 1);
                ++results;
                break;
            }
            default:
                break;
        }
        pos += size;
    }
    // The one-based position of the first unread byte, which can be passed back as the offset of a
    // following call.
    lua_pushnumber(L, beyond ? init : static_cast<lua_Number>(pos + 1));
    return results + 1;
}

// Repeats Pack's arithmetic without values. "!4bi4" takes 1 byte, 3 of padding and 4 more, so the
// answer is 8.
int Size(lua_State* L) {
    const char* fmt = luaL_checkstring(L, 1);
    Header h;
    std::size_t total = 0;
    while (*fmt != '\0') {
        const char opt = *fmt++;
        if (HeaderOption(L, opt, &fmt, &h)) continue;
        if (!IsItemOption(opt)) BadOption(L, opt);
        const std::size_t size = OptionSize(L, opt, &fmt);
        if (opt == 's' || (opt == 'c' && size == 0)) luaL_argerror(L, 1, "options 'c0' - 's' have undefined sizes");
        const std::size_t pad = Padding(L, total, opt, size, h);
        const std::size_t room = std::numeric_limits<std::size_t>::max() - total;
        // Compares by subtraction, pad before size, so that neither the test nor the sum below can
        // wrap.
        if (pad > room || size > room - pad) luaL_argerror(L, 1, "format too large");
        total += pad + size;
    }
    lua_pushnumber(L, static_cast<lua_Number>(total));
    return 1;
}

const OVLuaGuard::Entry kFunctions[] = {
    OVLuaGuard::Guarded<&Pack>("pack"),
    OVLuaGuard::Guarded<&Unpack>("unpack"),
    OVLuaGuard::Guarded<&Size>("size"),
};

}  // namespace

// Returning 1 hands the top of the stack to Lua, so this relies on OpenModule leaving its result
// there.
int luaopen_struct(lua_State* L) {
    OVLuaGuard::OpenModule(L, "struct", kFunctions);
    return 1;
}
