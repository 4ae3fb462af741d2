// struct.pack / unpack / size against known byte layouts.

#include <gtest/gtest.h>

#include "lualib/LuaStruct.h"
#include "tests/lualib/LuaModuleFixture.h"

namespace {

// One row of the tables below. Only the first result of a chunk is compared, as text:
// struct.unpack('>I4', ...) also returns the next position, yet its row expects the number alone.
struct Case {
    // Lua source, so a byte written '\\1' in C++ reaches Lua as the escape '\1'. Where an error is
    // expected, pcall returns false and the message, and select(2, ...) picks the message; on
    // success the same expression picks the first unpacked value, as in the row that expects
    // "abc".
    const char* chunk;
    const char* expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing case would be printed as the raw bytes of two pointers.
void PrintTo(const Case& c, std::ostream* os) { *os << c.chunk; }

class LuaStruct : public ::testing::TestWithParam<Case> {};

// Hex of a packed string, for comparing layouts.
constexpr const char* kHex =
    "local function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end ";

// The helper is put before every chunk, also those that never call hex. The extra parentheses
// around gsub in it drop gsub's second result, the replacement count.
TEST_P(LuaStruct, Evaluates) {
    // A new interpreter for each case, so no global set by one chunk can reach the next.
    ovtest::LuaModuleState lua(luaopen_struct);
    EXPECT_EQ(lua.Eval(std::string(kHex) + GetParam().chunk), GetParam().expected);
}

// Unpack rows end with the 1-based position after the last byte read: '>I2i2' over four bytes
// gives 258, -2 and 5. In 'Bc0' the byte 3 is used up as the count of c0, so the result is "abc"
// and 1 + 1 + 3 = 5. Alignment works only under '!': '>bI4d' is 1 + 4 + 8 = 13, while '!8bd' pads
// the double to offset 8 and gives 16. '!4' puts three zero bytes before the I4, and '!2' caps the
// alignment at two and so puts one.
INSTANTIATE_TEST_SUITE_P(
    Formats, LuaStruct,
    ::testing::Values(
        Case{"return hex(struct.pack('>I2', 258))", "0102"}, Case{"return hex(struct.pack('<I2', 258))", "0201"},
        Case{"return hex(struct.pack('>i4', -2))", "fffffffe"}, Case{"return hex(struct.pack('<i3', -2))", "feffff"},
        Case{"return hex(struct.pack('>I8', 2^40))", "0000010000000000"},
        Case{"return hex(struct.pack('>i10', -1))", "ffffffffffffffffffff"},
        Case{"return hex(struct.pack('>bBhH', -1, 255, -2, 65535))",
             "ffff"
             "fffe"
             "ffff"},
        Case{"return hex(struct.pack('>f', 1))", "3f800000"},
        Case{"return hex(struct.pack('<d', -2))", "00000000000000c0"},
        Case{"return hex(struct.pack('>s', 'ab'))", "616200"},
        Case{"return hex(struct.pack('c3', 'abcdef'))", "616263"},
        Case{"return hex(struct.pack('c0', 'abcdef'))", "616263646566"},
        Case{"return hex(struct.pack('>bxI2', 1, 2))", "01000002"},
        Case{"return hex(struct.pack('!4>bI4', 1, 2))", "0100000000000002"},
        Case{"return hex(struct.pack('!2>bI4', 1, 2))", "010000000002"}, Case{"return struct.size('>bI4d')", "13"},
        Case{"return struct.size('!8bd')", "16"},
        Case{"return (select(2, pcall(struct.size, 's')):find('undefined sizes', 1, true) ~= nil)", "true"},
        Case{"return table.concat({struct.unpack('>I2i2', '\\1\\2\\255\\254')}, ',')", "258,-2,5"},
        Case{"return table.concat({struct.unpack('<i3', '\\254\\255\\255')}, ',')", "-2,4"},
        Case{"return table.concat({struct.unpack('>f', struct.pack('>f', 0.5))}, ',')", "0.5,5"},
        Case{"return table.concat({struct.unpack('s', 'hi\\0rest')}, ',')", "hi,4"},
        Case{"return table.concat({struct.unpack('Bc0', '\\3abcd')}, ',')", "abc,5"},
        Case{"return table.concat({struct.unpack('>I2', 'xx\\0\\7', 3)}, ',')", "7,5"},
        Case{"return select(2, pcall(struct.unpack, '>I4', 'ab'))", "data string too short"},
        Case{"return select(2, pcall(struct.unpack, 's', 'no end'))", "unfinished string in data"},
        Case{"return select(2, pcall(struct.pack, 'q', 1))", "invalid format option 'q'"},
        Case{"return select(2, pcall(struct.pack, 'i17', 1))", "integral size 17 is out of limits [1,16]"},
        Case{"return (select(2, pcall(struct.pack, 'c5', 'ab')):find('string too short', 1, true) ~= nil)", "true"},
        Case{"return struct.unpack('>I4', struct.pack('>I4', -1))", "4294967295"},
        Case{"return struct.unpack('<i8', struct.pack('<i8', -123456789012))", "-123456789012"}));

// Positions, counts and alignments that come from outside: each is refused or answered
// without a conversion out of range.
INSTANTIATE_TEST_SUITE_P(
    HostileInput, LuaStruct,
    ::testing::Values(
        // A position past the end reads nothing; a format without items answers it back.
        Case{"return select(2, pcall(struct.unpack, '>I2', 'ab', 1e300))", "data string too short"},
        Case{"return select(2, pcall(struct.unpack, 'b', 'ab', math.huge))", "data string too short"},
        Case{"return struct.unpack('', 'ab', 2^65) == 2^65", "true"},
        Case{"return struct.unpack('<', 'ab', math.huge) == math.huge", "true"},
        Case{"return struct.unpack('', 'ab', 3)", "3"},
        Case{"return (select(2, pcall(struct.unpack, 'b', 'ab', 0/0)):find('offset must be 1', 1, true) ~= nil)",
             "true"},
        // A c0 count read from the data as a double far beyond any size.
        Case{"return select(2, pcall(struct.unpack, 'dc0', struct.pack('d', 2^64) .. 'abc'))", "data string too short"},
        Case{"return select(2, pcall(struct.unpack, 'dc0', struct.pack('d', 1/0) .. 'abc'))", "data string too short"},
        Case{"return select(2, pcall(struct.unpack, 'dc0', struct.pack('d', 3.5) .. 'abc'))", "abc"},
        Case{"return select(2, pcall(struct.unpack, 'dc0', struct.pack('d', 4) .. 'abc'))", "data string too short"},
        // An alignment that is no power of 2 is refused as the format is read.
        Case{"return select(2, pcall(struct.size, '!3b'))", "alignment 3 is not a power of 2"},
        Case{"return select(2, pcall(struct.unpack, '!6', ''))", "alignment 6 is not a power of 2"},
        Case{"return select(2, pcall(struct.pack, '!12'))", "alignment 12 is not a power of 2"},
        Case{"return struct.size('!16b')", "1"},
        // Sizes that do not fit the result.
        Case{"return (select(2, pcall(struct.size, 'c9999999999999999999c9999999999999999999'))"
             ":find('format too large', 1, true) ~= nil)",
             "true"}));

}  // namespace
