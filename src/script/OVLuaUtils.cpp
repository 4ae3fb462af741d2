/*
 * Gives the scripts 64-bit arithmetic on number pairs, text and folder helpers, and access to the
 * graphics, memory, film and cutscene managers. RegisterLua hands over the function table; each
 * function then reads its arguments by position, does its work and returns the count of values it
 * pushed. A 64-bit value takes two slots, high part first, so a second pair starts at index 3 and
 * an option flag follows the last pair. Depending on the function, bad input gives a default, a
 * log line or a C++ exception.
 */
#include "script/OVLuaUtils.h"

// Must stand before the include: the header uses it to map the unsuffixed pcre2 names to the 8-bit
// library, which the byte strings here need.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "actors/OVActorMain.h"
#include "camera/OVCutSceneManager.h"
#include "camera/OVCameraShakeManager.h"
#include "core/OVDefine.h"
#include "core/OVGame.h"
#include "core/OVMemoryManager.h"
#include "core/OVSettings.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/video/VideoPlayer.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVPostProcessManager.h"
#include "scene/OVSceneManager.h"
#include "ui/OVUIFakescreen.h"
#include "ui/OVUIManager.h"
#include "ui/UIModeObject.h"
#include "engine/ui/Text.h"
#include "ui/widgets/UIActor.h"
#include "ui/widgets/UIConfOutline.h"
#include "ui/widgets/UIGraphicControl.h"
#include "ui/widgets/UIShaderOutline.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Tick.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "network/OVNetwork.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"
#include "script/LuaScriptCrypto.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"
#include "scriptapi/OVLuaActor.h"

namespace {

using S = OVLuaStack;

// Decimal integer with an optional sign and surrounding white space.
std::uint64_t ParseDecimal(std::string_view text, bool isSigned) {
    // The cast matters because isspace is undefined for a negative char, which UTF-8 bytes become
    // where char is signed.
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts none for an unsigned type. Only one
    // is removed, so "+-5" and "- 5" both fail as badly formed.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole remaining text must be digits. from_chars moves p past all digits even on
    // overflow, so a too long number followed by a letter is reported as a format error and not as
    // an overflow.
    if (text.empty() || ec == std::errc::invalid_argument || p != text.data() + text.size()) {
        throw std::invalid_argument("Input string was not in a correct format.");
    }
    const char* overflow = isSigned ? "Value was either too large or too small for an Int64."
                                    : "Value was either too large or too small for a UInt64.";
    if (ec == std::errc::result_out_of_range) throw std::out_of_range(overflow);
    if (!isSigned) {
        // "-0" is still accepted as an unsigned zero; any other negative value is out of range.
        if (negative && v != 0) throw std::out_of_range(overflow);
        return v;
    }
    // The negative side reaches one further: 9223372036854775808 passes with a minus sign and is
    // refused without one.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (v > limit) throw std::out_of_range(overflow);
    // Negates in unsigned arithmetic, so the magnitude 2^63 needs no signed value that could
    // overflow: 5 becomes 2^64 - 5, the bits of -5.
    return negative ? ~v + 1 : v;
}

// Reads a signed pair but returns its bits unsigned, so that the additions and subtractions below
// wrap; overflow of a signed type would be undefined.
std::uint64_t Signed(lua_State* L, int idx) { return static_cast<std::uint64_t>(S::ToInt64Pair(L, idx)); }

// Copies well-formed UTF-8 sequences and puts U+FFFD in place of each byte that does not begin
// one, so the result is valid UTF-8 for any input bytes.
std::string Utf8FromBytes(const unsigned char* p, std::size_t n) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        std::size_t len = 0;
        std::uint32_t min = 0;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 are left out since they could only start overlong forms. They keep len 0
        // and are replaced below, as are stray continuation bytes and 0xF5 upward.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            min = 0x10000;
        }
        // A sequence cut off by the end of the input is rejected here, which also keeps the loop
        // below from reading past n.
        bool ok = len != 0 && i + len <= n;
        std::uint32_t cp = len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (p[i + k] & 0x3Fu);
        }
        // min catches overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates and values
        // above 0x10FFFF have no UTF-8 form either.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.append(reinterpret_cast<const char*>(p + i), len);
            i += len;
        } else {
            out += kReplacement;
            // Moves on by one byte only, so the bytes after a bad lead are looked at again: E2 41
            // gives the replacement followed by "A".
            ++i;
        }
    }
    return out;
}

// Shows the eight bytes of a 64-bit value as text, lowest byte first. The value 0x4142 has the
// bytes 42 41 00 and so on, which gives "BA".
int ProtoString(lua_State* L) {
    const std::uint64_t v = S::ToUInt64Pair(L, 1);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    const std::string text = Utf8FromBytes(bytes, 8);
    S::PushText(L, text.c_str());  // ends at the first zero character
    return 1;
}

// RegisterLua passes on this table alone, so a new function of the class needs an entry here to be
// registered by it.
const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaUtils, CS_Int64Add),
    OV_LUA_ENTRY(OVLuaUtils, CS_UInt64Add),
    OV_LUA_ENTRY(OVLuaUtils, CS_Int64Sub),
    OV_LUA_ENTRY(OVLuaUtils, CS_UInt64Sub),
    OV_LUA_ENTRY(OVLuaUtils, CS_Int64Mul),
    OV_LUA_ENTRY(OVLuaUtils, CS_UInt64Mul),
    OV_LUA_ENTRY(OVLuaUtils, CS_Int64Div),
    OV_LUA_ENTRY(OVLuaUtils, CS_UInt64Div),
    OV_LUA_ENTRY(OVLuaUtils, CS_Int64LT),
    OV_LUA_ENTRY(OVLuaUtils, CS_UInt64LT),
    OV_LUA_ENTRY(OVLuaUtils, CS_Int64LE),
    OV_LUA_ENTRY(OVLuaUtils, CS_UInt64LE),
    OV_LUA_ENTRY(OVLuaUtils, CS_StringToInt64),
    OV_LUA_ENTRY(OVLuaUtils, CS_StringToUInt64),
    OV_LUA_ENTRY(OVLuaUtils, CS_ValueToInt64),
    OV_LUA_ENTRY(OVLuaUtils, CS_ValueToUInt64),
    OV_LUA_ENTRY(OVLuaUtils, CS_Varint64ToProtoCompress),
    OV_LUA_ENTRY(OVLuaUtils, CS_ProtoCompressToVarint64),
    OV_LUA_ENTRY(OVLuaUtils, CS_AddCutSceneActor),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetTimeTime),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetTime),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetFrameCount),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetPingAckTime),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetTimeTicks),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetMachineDesc),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetPlatform),
    OV_LUA_ENTRY(OVLuaUtils, CS_PlayCutScene),
    OV_LUA_ENTRY(OVLuaUtils, CS_SkipCutScene),
    OV_LUA_ENTRY(OVLuaUtils, CS_PauseCutScene),
    OV_LUA_ENTRY(OVLuaUtils, CS_ResumeCutScene),
    OV_LUA_ENTRY(OVLuaUtils, CS_RemoveCutSceneActor),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetCutSceneTimePoint),
    OV_LUA_ENTRY(OVLuaUtils, CS_OpenSkipFrameController),
    OV_LUA_ENTRY(OVLuaUtils, CS_IsSkipFrameControllerOpen),
    OV_LUA_ENTRY(OVLuaUtils, CS_Int64GetPercent),
    OV_LUA_ENTRY(OVLuaUtils, CS_Int64ToString),
    OV_LUA_ENTRY(OVLuaUtils, CS_Int64ToProtoString),
    OV_LUA_ENTRY(OVLuaUtils, CS_UInt64ToProtoString),
    OV_LUA_ENTRY(OVLuaUtils, CS_IsDirExist),
    OV_LUA_ENTRY(OVLuaUtils, CS_CreateDir),
    OV_LUA_ENTRY(OVLuaUtils, CS_DeleteDir),
    OV_LUA_ENTRY(OVLuaUtils, CS_IsFileExist),
    OV_LUA_ENTRY(OVLuaUtils, CS_StringReplace),
    OV_LUA_ENTRY(OVLuaUtils, CS_StrUInt64DivToDouble),
    OV_LUA_ENTRY(OVLuaUtils, CS_UnpackFloat),
    // The UI, actor and scene graphic levels join here.
    OV_LUA_ENTRY(OVLuaUtils, CS_SetUIGraphicLevel),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetUIActorGraphic),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetSceneGraphic),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetPostProcessOpen),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetBloomOpen),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetDOFOpen),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetAOOpen),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetUIBloomOpen),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetHDROpen),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetMSAAOpen),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetActorOutlienOpen),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetMiniMapHit),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetScreenResolution),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetScreenBrightness),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetScreenBrightness),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetUIMode),
    OV_LUA_ENTRY(OVLuaUtils, CS_RenderFakeScreen),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetCSActorSex),
    OV_LUA_ENTRY(OVLuaUtils, CS_GC),
    OV_LUA_ENTRY(OVLuaUtils, CS_ResetCleanTime),
    OV_LUA_ENTRY(OVLuaUtils, CS_BeginSample),
    OV_LUA_ENTRY(OVLuaUtils, CS_EndSample),
    OV_LUA_ENTRY(OVLuaUtils, CS_AssetsManagerGC),
    OV_LUA_ENTRY(OVLuaUtils, CS_UIManagerGC),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetTraceActorShield),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetPlayerPrefs),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetPlayerPrefs),
    OV_LUA_ENTRY(OVLuaUtils, CS_PlayFullScreenMovie),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetTrackMount),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetTrackUnMount),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetQualityLevel),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetQualityLevel),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetShakeSampleStep),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetFps),
    OV_LUA_ENTRY(OVLuaUtils, CS_SetTimeScale),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetTimeScale),
    OV_LUA_ENTRY(OVLuaUtils, CS_StrMatchRegexp),
    OV_LUA_ENTRY(OVLuaUtils, CS_IsBatteryCharging),
    OV_LUA_ENTRY(OVLuaUtils, CS_LuaDecrypt),
    OV_LUA_ENTRY(OVLuaUtils, CS_GetUIObjectHasFunction),
};

}  // namespace

void OVLuaUtils::RegisterLua(lua_State* L) { OVLuaRegister::Globals(L, kGlobals); }

// The operands are the pairs at 1 and 3. The carry passes between the halves: (0, 4294967295) plus
// (0, 1) gives (1, 0). The sum wraps at 64 bits.
int OVLuaUtils::CS_Int64Add(lua_State* L) {
    S::PushInt64Pair(L, Signed(L, 1) + Signed(L, 3));
    return 2;
}
int OVLuaUtils::CS_UInt64Add(lua_State* L) {
    S::PushInt64Pair(L, S::ToUInt64Pair(L, 1) + S::ToUInt64Pair(L, 3));
    return 2;
}
int OVLuaUtils::CS_Int64Sub(lua_State* L) {
    S::PushInt64Pair(L, Signed(L, 1) - Signed(L, 3));
    return 2;
}
// A result below zero wraps: 0 minus 1 gives (4294967295, 4294967295).
int OVLuaUtils::CS_UInt64Sub(lua_State* L) {
    S::PushInt64Pair(L, S::ToUInt64Pair(L, 1) - S::ToUInt64Pair(L, 3));
    return 2;
}
// The factor at index 3 is one plain number and may be a fraction: 5 times 1.5 gives 7. The
// product is computed as a double, so it is exact only up to 2^53, and it saturates at the signed
// limits where addition would wrap.
int OVLuaUtils::CS_Int64Mul(lua_State* L) {
    const double product = S::ToDouble(L, 3) * static_cast<double>(S::ToInt64Pair(L, 1));
    S::PushInt64Pair(L, static_cast<std::uint64_t>(S::TruncateToInt64(product)));
    return 2;
}
// As CS_Int64Mul, with the unsigned conversion at the end: products from 2^64 up saturate, and a
// negative factor wraps, so 5 times -1 gives 2^64 - 5.
int OVLuaUtils::CS_UInt64Mul(lua_State* L) {
    const double product = S::ToDouble(L, 3) * static_cast<double>(S::ToUInt64Pair(L, 1));
    S::PushInt64Pair(L, S::ConvertToUInt64(product));
    return 2;
}
// Both operands are pairs, and the quotient is truncated toward zero: -7 by 2 gives -3. A zero
// divisor answers 0 and raises no error.
int OVLuaUtils::CS_Int64Div(lua_State* L) {
    const std::int64_t a = S::ToInt64Pair(L, 1);
    const std::int64_t b = S::ToInt64Pair(L, 3);
    std::uint64_t q = 0;
    // The smallest Int64 divided by -1 does not fit and would be undefined for the / operator, so
    // this divisor is handled by unsigned negation.
    if (b == -1) {
        q = 0 - static_cast<std::uint64_t>(a);  // the one quotient that overflows wraps
    } else if (b != 0) {
        q = static_cast<std::uint64_t>(a / b);
    }
    S::PushInt64Pair(L, q);
    return 2;
}
int OVLuaUtils::CS_UInt64Div(lua_State* L) {
    const std::uint64_t b = S::ToUInt64Pair(L, 3);
    // The zero test comes before the division, since an integer division by zero is undefined in
    // C++.
    S::PushInt64Pair(L, b == 0 ? 0 : S::ToUInt64Pair(L, 1) / b);
    return 2;
}
// The signed and unsigned comparisons differ once the top bit is set: the pair (4294967295,
// 4294967295) is -1 here and below zero, but the largest value for CS_UInt64LT.
int OVLuaUtils::CS_Int64LT(lua_State* L) {
    S::PushBool(L, S::ToInt64Pair(L, 1) < S::ToInt64Pair(L, 3));
    return 1;
}
int OVLuaUtils::CS_UInt64LT(lua_State* L) {
    S::PushBool(L, S::ToUInt64Pair(L, 1) < S::ToUInt64Pair(L, 3));
    return 1;
}
int OVLuaUtils::CS_Int64LE(lua_State* L) {
    S::PushBool(L, S::ToInt64Pair(L, 1) <= S::ToInt64Pair(L, 3));
    return 1;
}
int OVLuaUtils::CS_UInt64LE(lua_State* L) {
    S::PushBool(L, S::ToUInt64Pair(L, 1) <= S::ToUInt64Pair(L, 3));
    return 1;
}
// Only a missing text gives 0. An empty or malformed one makes ParseDecimal throw, as does a value
// outside the Int64 range. A Lua number is accepted through its text form.
int OVLuaUtils::CS_StringToInt64(lua_State* L) {
    const auto text = S::ToText(L, 1);
    S::PushInt64Pair(L, text ? ParseDecimal(*text, true) : 0);
    return 2;
}
int OVLuaUtils::CS_StringToUInt64(lua_State* L) {
    const auto text = S::ToText(L, 1);
    S::PushInt64Pair(L, text ? ParseDecimal(*text, false) : 0);
    return 2;
}
// Splits one Lua number into a pair. The number arrives as a double, so integers beyond 2^53 may
// already have lost their low bits; CS_StringToInt64 keeps them.
int OVLuaUtils::CS_ValueToInt64(lua_State* L) {
    S::PushInt64Pair(L, static_cast<std::uint64_t>(S::TruncateToInt64(S::ToDouble(L, 1))));
    return 2;
}
int OVLuaUtils::CS_ValueToUInt64(lua_State* L) {
    S::PushInt64Pair(L, S::ConvertToUInt64(S::ToDouble(L, 1)));
    return 2;
}

// Writes the value as a protobuf varint: groups of seven bits, lowest first, with the top bit set
// on each byte but the last. 300 becomes AC 02. The result is raw bytes, not readable text.
int OVLuaUtils::CS_Varint64ToProtoCompress(lua_State* L) {
    std::uint64_t v = S::ToUInt64Pair(L, 1);
    // Zigzag form, which keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3. The
    // subtraction yields all ones for a negative value and zero otherwise. Without it -1 takes the
    // full ten bytes.
    if (S::ToBool(L, 3)) v = (v << 1) ^ (0 - (v >> 63));
    // 64 bits in groups of seven need at most ten bytes, nine full groups and one bit.
    char bytes[10];
    std::size_t n = 0;
    // The test comes last so that zero still writes its one byte.
    do {
        const auto group = static_cast<unsigned char>(v & 0x7F);
        v >>= 7;
        bytes[n++] = static_cast<char>(v != 0 ? group | 0x80 : group);
    } while (v != 0);
    S::PushBytes(L, std::string_view(bytes, n));
    return 1;
}

// Reverses CS_Varint64ToProtoCompress and pushes the high part, the low part and the number of
// bytes read. That count lets a caller find what follows the varint, as later bytes are ignored.
int OVLuaUtils::CS_ProtoCompressToVarint64(lua_State* L) {
    const std::string_view bytes = S::ToBytes(L, 1);
    std::uint64_t v = 0;
    std::size_t used = 0;
    bool done = false;
    // Ten bytes is the longest valid varint, and the limit keeps the shift below at 63 or less; a
    // shift of 64 would be undefined.
    while (used < bytes.size() && used < 10) {
        const auto b = static_cast<unsigned char>(bytes[used]);
        v |= static_cast<std::uint64_t>(b & 0x7F) << (7 * used);  // bits past 63 fall off
        ++used;
        if ((b & 0x80) == 0) {
            done = true;
            break;
        }
    }
    // No closing byte was found, because the input was empty, cut short or too long. Nothing is
    // pushed, so the script sees nil for all three results.
    if (!done) return 0;
    // Undoes the zigzag form: 3 is shifted to 1 and combined with all ones, giving -2. The flag
    // has to match the one used for writing.
    if (S::ToBool(L, 2)) v = (v >> 1) ^ (0 - (v & 1));
    S::PushInt64Pair(L, v);
    S::PushNumber(L, static_cast<double>(used));
    return 3;
}

int OVLuaUtils::CS_GetTimeTime(lua_State* L) {
    S::PushNumber(L, engine::Time::time());
    return 1;
}
int OVLuaUtils::CS_GetTime(lua_State* L) {
    S::PushNumber(L, engine::Time::realtimeSinceStartup());
    return 1;
}
int OVLuaUtils::CS_GetFrameCount(lua_State* L) {
    S::PushNumber(L, engine::Time::frameCount());
    return 1;
}
int OVLuaUtils::CS_GetPingAckTime(lua_State* L) {
    S::PushNumber(L, OVNetwork::GetLastPingAckTime());
    return 1;
}
int OVLuaUtils::CS_GetTimeTicks(lua_State* L) {
    // Keeps the low 32 bits as a signed number, so the counter jumps from 2147483647 to
    // -2147483648. Scripts that compare two readings have to allow for that.
    S::PushNumber(L, static_cast<std::int32_t>(static_cast<std::uint32_t>(engine::TickCountMs())));
    return 1;
}
int OVLuaUtils::CS_GetMachineDesc(lua_State* L) {
    S::PushText(L, "abc");
    return 1;
}
int OVLuaUtils::CS_GetPlatform(lua_State* L) {
    S::PushNumber(L, 0);
    return 1;
}

// Answers the second pair divided by the first, as a fraction and not multiplied by 100: 200 and
// 50 give 0.25. A second value of zero is answered with 0 before any division.
int OVLuaUtils::CS_Int64GetPercent(lua_State* L) {
    const std::int64_t a = S::ToInt64Pair(L, 1);
    const std::int64_t b = S::ToInt64Pair(L, 3);
    if (b == 0) {
        S::PushNumber(L, 0);
        return 1;
    }
    // The flag only changes how the same bits are read: all ones count as -1 when signed and as
    // about 1.8e19 otherwise. Single precision leaves roughly seven significant digits.
    const bool isSigned = S::ToBool(L, 5);
    const float fa = isSigned ? static_cast<float>(a) : static_cast<float>(static_cast<std::uint64_t>(a));
    const float fb = isSigned ? static_cast<float>(b) : static_cast<float>(static_cast<std::uint64_t>(b));
    S::PushNumber(L, fb / fa);
    return 1;
}

// The bits are read once and the flag picks the printed form: all ones give "-1" when signed and
// "18446744073709551615" otherwise. The text is exact, which one Lua number could not be beyond
// 2^53.
int OVLuaUtils::CS_Int64ToString(lua_State* L) {
    const std::uint64_t v = S::ToUInt64Pair(L, 1);
    const std::string text = S::ToBool(L, 3) ? std::to_string(static_cast<std::int64_t>(v)) : std::to_string(v);
    S::PushText(L, text.c_str());
    return 1;
}

// Both names share one body because the sign does not change the eight bytes.
int OVLuaUtils::CS_Int64ToProtoString(lua_State* L) { return ProtoString(L); }
int OVLuaUtils::CS_UInt64ToProtoString(lua_State* L) { return ProtoString(L); }

int OVLuaUtils::CS_IsDirExist(lua_State* L) {
    std::error_code ec;
    // The error_code form makes a failed lookup read as false instead of throwing; CS_IsFileExist
    // does the same.
    S::PushBool(L, std::filesystem::is_directory(S::ToString(L, 1), ec));
    return 1;
}

namespace {

// The scripts come with the downloadable game data, so the folders they create or delete
// are kept inside the writable folder (the root the scripts are given for their files):
// a path that resolves outside it, links included, is refused with a log line.
bool InsideWritableFolder(const std::string& path, const char* caller) {
    std::error_code ec;
    const std::string root = OVArchiveManager::GetWritablePath("");
    if (!root.empty()) {
        const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
        // absolute comes first because weakly_canonical can leave a relative path relative when no
        // part of it exists, and it would then never match the root. weakly_canonical accepts a
        // tail that does not exist yet, which CS_CreateDir needs, and resolves ".." and links in
        // the part that does.
        const std::filesystem::path target = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
        if (!ec) {
            const std::string b = base.string();
            const std::string t = target.string();
            // The target must be strictly longer, so the root itself is refused. The separator
            // test keeps a neighbour out: with the root /data/files, the path /data/files2 shares
            // the prefix but not the slash.
            if (t.size() > b.size() && t.compare(0, b.size(), b) == 0 && (b.back() == '/' || t[b.size()] == '/'))
                return true;
        }
    }
    OVGame::ErrorInfo(engine::Format("{0} refused a path outside the writable folder: {1}", caller, path));
    return false;
}

}  // namespace

// Creates missing parent folders as well. A folder that already exists is no error and logs
// nothing. The script gets no result in any case, so it has to ask CS_IsDirExist whether the
// folder is there.
int OVLuaUtils::CS_CreateDir(lua_State* L) {
    const std::string path = S::ToString(L, 1);
    std::error_code ec;
    if (path.empty()) {
        OVGame::ErrorInfo("The path is empty.");
    } else if (!InsideWritableFolder(path, "CS_CreateDir")) {
        return 0;
    } else if (std::filesystem::create_directories(path, ec); ec) {
        OVGame::ErrorInfo(ec.message());
    }
    return 0;
}

int OVLuaUtils::CS_DeleteDir(lua_State* L) {
    const std::string path = S::ToString(L, 1);
    std::error_code ec;
    // Only an existing folder is tested against the writable root. An empty or missing path falls
    // through to the "could not find" line, so the log tells a wrong name from a refused one.
    if (!path.empty() && std::filesystem::is_directory(path, ec) && !InsideWritableFolder(path, "CS_DeleteDir")) {
        return 0;
    }
    if (!std::filesystem::is_directory(path, ec)) {
        OVGame::ErrorInfo(engine::Format("Could not find a part of the path '{0}'.", path));
    } else if (std::filesystem::remove_all(path, ec); ec) {
        OVGame::ErrorInfo(ec.message());
    }
    return 0;
}

// Whether the text contains a match of the pattern (UTF-8, the common Perl-style syntax). A
// pattern that does not compile is an error for the script; matching runs on the heap with
// the library's match limit, so no pattern can overflow the stack.
int OVLuaUtils::CS_StrMatchRegexp(lua_State* L) {
    const std::string pattern = S::ToString(L, 1);
    const std::string text = S::ToString(L, 2);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // With PCRE2_MATCH_INVALID_UTF, broken UTF-8 in the searched text does not fail the call; such
    // bytes simply cannot be part of a match. The pattern itself must be valid UTF-8 or it does
    // not compile.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &errorCode, &errorOffset, nullptr);
    // Nothing needs freeing on this path, as a failed compile returns no code object.
    if (code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(errorCode, message, sizeof message);
        throw std::runtime_error(engine::Format("CS_StrMatchRegexp: invalid pattern at offset {0}: {1}",
                                                static_cast<std::uint64_t>(errorOffset),
                                                reinterpret_cast<const char*>(message)));
    }
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match, nullptr);
    // Both objects are released before the result is examined, so the throw below cannot leak
    // them; rc is a plain number and stays usable.
    pcre2_match_data_free(match);
    pcre2_code_free(code);
    // No match is an ordinary answer. Other negative codes, such as reaching the match limit, mean
    // the question was not settled, so they are thrown and not reported as false.
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(rc, message, sizeof message);
        throw std::runtime_error(std::string("CS_StrMatchRegexp: ") + reinterpret_cast<const char*>(message));
    }
    S::PushBool(L, rc >= 0);
    return 1;
}

int OVLuaUtils::CS_IsFileExist(lua_State* L) {
    std::error_code ec;
    S::PushBool(L, std::filesystem::is_regular_file(S::ToString(L, 1), ec));
    return 1;
}

// Replaces from left to right by bytes, without overlaps and without searching the inserted text
// again: "aaa" with "aa" replaced by "b" gives "ba". A nil replacement reads as "" and so deletes
// the matches.
int OVLuaUtils::CS_StringReplace(lua_State* L) {
    const std::string s = S::ToString(L, 1);
    const auto from = S::ToText(L, 2);
    if (!from) throw std::invalid_argument("Value cannot be null. (Parameter 'oldValue')");
    // An empty search text would match at pos without moving it forward, and the loop below would
    // never end.
    if (from->empty()) throw std::invalid_argument("String cannot be of zero length. (Parameter 'oldValue')");
    const std::string to = S::ToString(L, 3);
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = s.find(*from, pos)) != std::string::npos; pos = hit + from->size()) {
        out.append(s, pos, hit - pos);
        out += to;
    }
    out.append(s, pos, std::string::npos);
    // Pushed with its length, so zero characters inside the text survive; PushText would cut the
    // result at the first one.
    S::PushBytes(L, out);
    return 1;
}

// Divides an unsigned decimal text by a single-precision number. A divisor of 0 gives the value
// undivided. A missing text reads as "" here and makes ParseDecimal throw, unlike in
// CS_StringToUInt64, where it gives 0.
int OVLuaUtils::CS_StrUInt64DivToDouble(lua_State* L) {
    const auto value = static_cast<double>(ParseDecimal(S::ToString(L, 1), false));
    const float d = S::ToFloat(L, 2);
    S::PushNumber(L, d == 0.0f ? value : value / d);
    return 1;
}

// Builds a float from four byte arguments, highest first: 63, 128, 0, 0 form the bits 0x3F800000
// and give 1.0. Only the low eight bits of each argument count.
int OVLuaUtils::CS_UnpackFloat(lua_State* L) {
    static unsigned char s_buffer[4];
    // Most significant byte first in the arguments.
    for (int i = 0; i < 4; ++i) s_buffer[3 - i] = static_cast<unsigned char>(S::ToInt(L, i + 1) & 0xFF);
    // Assembling the bits by shifts makes the result independent of the machine's byte order.
    std::uint32_t bits = static_cast<std::uint32_t>(s_buffer[0]) | (static_cast<std::uint32_t>(s_buffer[1]) << 8) |
                         (static_cast<std::uint32_t>(s_buffer[2]) << 16) |
                         (static_cast<std::uint32_t>(s_buffer[3]) << 24);
    float f;
    // Copies the bits over unchanged. A cast would convert the number, and reading through a float
    // pointer would break the aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    S::PushNumber(L, f);
    return 1;
}

int OVLuaUtils::CS_BeginSample(lua_State* L) {
    OVGame::OVProfilerB(S::ToString(L, 1));
    return 0;
}
int OVLuaUtils::CS_EndSample(lua_State*) {
    OVGame::OVProfilerE();
    return 0;
}

int OVLuaUtils::CS_SetPlayerPrefs(lua_State* L) {
    engine::PlayerPrefs::SetString(S::ToString(L, 1), S::ToString(L, 2));
    return 0;
}
int OVLuaUtils::CS_GetPlayerPrefs(lua_State* L) {
    // An unknown key gives the default "", so a script cannot tell it from a stored empty text.
    S::PushBytes(L, engine::PlayerPrefs::GetString(S::ToString(L, 1), ""));
    return 1;
}

int OVLuaUtils::CS_SetTimeScale(lua_State* L) {
    engine::Time::SetTimeScale(S::ToFloat(L, 1));
    return 0;
}
int OVLuaUtils::CS_GetTimeScale(lua_State* L) {
    S::PushNumber(L, engine::Time::timeScale());
    return 1;
}

// Turns the name into a file name with ProtoFileFormat, lets the platform bridge resolve the path,
// then loads and decrypts the file and returns its plain bytes. A missing bridge, an unreadable
// file and a failed decryption each throw their own message, so the script never receives a
// partial result.
int OVLuaUtils::CS_LuaDecrypt(lua_State* L) {
    const std::string name = S::ToString(L, 1);
    PlatformHelper* bridge = PlatformHelper::Instance();
    if (bridge == nullptr) throw std::runtime_error("CS_LuaDecrypt: no platform bridge");
    const std::string path = bridge->GetPath(engine::Format(ProtoFileFormat, name));
    const auto bytes = OVArchiveManager::LoadFile(path);
    if (!bytes) throw std::runtime_error("CS_LuaDecrypt: cannot read " + path);
    std::string why;
    const auto plain = LuaScriptCrypto::Decrypt(*bytes, &why);
    if (!plain) throw std::runtime_error("CS_LuaDecrypt: " + path + ": " + why);
    // Pushed with an explicit length because the plain data may contain zero bytes.
    S::PushBytes(L, std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
    return 1;
}

int OVLuaUtils::CS_GetUIObjectHasFunction(lua_State* L) {
    // An exact, case-sensitive comparison: only this one name answers true, and a missing argument
    // reads as "" and answers false.
    S::PushBool(L, S::ToString(L, 1) == "SetPostProcess");
    return 1;
}

// ---- screen, quality and frame rate

int OVLuaUtils::CS_SetUIGraphicLevel(lua_State* L) {
    // The number is converted once, so all four classes share the same level.
    const EUIGraphicLevel level = uigraphic::FromInt(S::ToInt(L, 1));
    UIConfOutline::SystemGraphicLevel = level;
    UIConfShadow::SystemGraphicLevel = level;
    UIShaderOutline::SystemGraphicLevel = level;
    UIGraphicControl::SystemGraphicLevel = level;
    // Runs after the levels are set, so that text geometry rebuilt from here on can use the new
    // one. Marking the texts first could let them rebuild with the old level.
    engine::Text::SetAllTextsVerticesDirty();
    // Controls that are inactive or disabled are skipped, so this call does not bring them up to
    // the new level.
    for (UIGraphicControl* control : UIGraphicControl::All())
        if (control->IsActiveAndEnabled()) control->Refresh();
    return 0;
}
int OVLuaUtils::CS_SetUIActorGraphic(lua_State* L) {
    UIActor::SystemGraphicLevel = uigraphic::FromInt(S::ToInt(L, 1));
    return 0;
}

int OVLuaUtils::CS_SetSceneGraphic(lua_State* L) {
    OVSceneManager::Instance().SceneGaphicsLevel = static_cast<OVSceneManager::ESceneGraphicLevel>(S::ToInt(L, 1));
    return 0;
}

int OVLuaUtils::CS_SetPostProcessOpen(lua_State* L) {
    OVPostProcessManager::Instance().SetPostProcessOpen(S::ToBool(L, 1));
    return 0;
}
int OVLuaUtils::CS_SetBloomOpen(lua_State* L) {
    OVPostProcessManager::Instance().SetBloomOpen(S::ToBool(L, 1));
    return 0;
}
int OVLuaUtils::CS_SetDOFOpen(lua_State* L) {
    OVPostProcessManager::Instance().SetDOFOpen(S::ToBool(L, 1));
    return 0;
}
int OVLuaUtils::CS_SetAOOpen(lua_State* L) {
    OVPostProcessManager::Instance().SetAOOpen(S::ToBool(L, 1));
    return 0;
}
int OVLuaUtils::CS_SetUIBloomOpen(lua_State* L) {
    OVPostProcessManager::Instance().SetUIBloomOpen(S::ToBool(L, 1));
    return 0;
}
int OVLuaUtils::CS_SetHDROpen(lua_State* L) {
    OVPostProcessManager::Instance().SetHDROpen(S::ToBool(L, 1));
    return 0;
}
int OVLuaUtils::CS_SetMSAAOpen(lua_State* L) {
    OVPostProcessManager::Instance().SetMSAAOpen(S::ToBool(L, 1));
    return 0;
}
int OVLuaUtils::CS_SetActorOutlienOpen(lua_State* L) {
    // Unlike the switches above, this one goes to OVSettings and not to the post-process manager.
    OVSettings::Instance().SetRenderActorOutline(S::ToBool(L, 1));
    return 0;
}
// The point of the ground a tap on the mini-map hits: a ray of 500 along the view of (pitch, yaw)
// that ends 1.5 x distance past (x, 0, z), on the layers a screen tap may hit. Answers x and z of
// the hit, or nil. A ray made of values that are not finite hits nothing.
int OVLuaUtils::CS_GetMiniMapHit(lua_State* L) {
    const float x = S::ToFloat(L, 1), z = S::ToFloat(L, 2), distance = S::ToFloat(L, 3);
    const float pitch = S::ToFloat(L, 4), yaw = S::ToFloat(L, 5);
    // The forward axis turned by pitch and yaw. A rotation keeps its length at 1, so the distances
    // along the ray below are in world units.
    const engine::Vector3 dir = engine::Quaternion::Euler(pitch, yaw, 0) * engine::Vector3{0, 0, 1};
    // Starts 1.5 times the distance before the point, against the view direction. With a distance
    // of 100 the ray begins 150 away and runs 350 past (x, 0, z); above about 333 its 500 units
    // end before reaching that point.
    const engine::Vector3 origin = engine::Vector3{x, 0, z} - dir * (1.5f * distance);
    engine::RaycastHit hit;
    const bool finite = std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
                        std::isfinite(dir.x) && std::isfinite(dir.y) && std::isfinite(dir.z);
    if (finite && engine::Physics::Raycast(origin, dir, &hit, 500.0f, OVDefine::ScreenHitLayerMask)) {
        S::PushNumber(L, hit.point.x);
        S::PushNumber(L, hit.point.z);
        return 2;
    }
    // A miss gives a single nil where a hit gives two numbers, so a caller can test the first
    // result.
    lua_pushnil(L);
    return 1;
}

int OVLuaUtils::CS_SetScreenResolution(lua_State* L) {
    OVSettings::Instance().SetScreenResolution(S::ToInt(L, 1), S::ToInt(L, 2), S::ToBool(L, 3));
    return 0;
}
int OVLuaUtils::CS_SetScreenBrightness(lua_State* L) {
    OVSettings::Instance().SetScreenBrightness(S::ToFloat(L, 1));
    return 0;
}
int OVLuaUtils::CS_GetScreenBrightness(lua_State* L) {
    S::PushNumber(L, OVSettings::Instance().GetScreenBrightness());
    return 1;
}
int OVLuaUtils::CS_GetQualityLevel(lua_State* L) {
    S::PushNumber(L, OVSettings::Instance().GetQualityLevel());
    return 1;
}
int OVLuaUtils::CS_SetQualityLevel(lua_State* L) {
    OVSettings::Instance().SetQualityLevel(S::ToInt(L, 1));
    return 0;
}
int OVLuaUtils::CS_SetShakeSampleStep(lua_State* L) {
    // 1 / n in single precision; 0 gives an infinite step.
    OVCameraShakeManager::Instance().m_SampleStep = 1.0f / S::ToFloat(L, 1);
    return 0;
}
int OVLuaUtils::CS_SetFps(lua_State* L) {
    // The requested frame rate is passed on as the preferred refresh rate, truncated to a whole
    // number.
    OVSettings::Instance().SetPreferredRefreshRate(S::ToInt(L, 1));
    return 0;
}
int OVLuaUtils::CS_IsBatteryCharging(lua_State* L) {
    S::PushBool(L, OVSettings::Instance().IsBatteryCharging());
    return 1;
}

// ---- UI mode, memory and caches

int OVLuaUtils::CS_SetUIMode(lua_State* L) {
    UIModeObject::SetUIMode(S::ToInt(L, 1));
    return 0;
}
int OVLuaUtils::CS_RenderFakeScreen(lua_State*) {
    OVUIFakescreen::Instance().RenderScreen();
    return 0;
}
int OVLuaUtils::CS_GC(lua_State*) {
    // Goes to the memory manager; CS_AssetsManagerGC and CS_UIManagerGC below address their own
    // managers directly.
    OVMemoryManager::Instance().Clean();
    return 0;
}
int OVLuaUtils::CS_ResetCleanTime(lua_State*) {
    OVMemoryManager::Instance().ResetCleanTime();
    return 0;
}
int OVLuaUtils::CS_AssetsManagerGC(lua_State*) {
    OVAssetsManager::Instance().UpdateCachedObjects(true);
    return 0;
}
// (actor id, shield): hides or shows every node that follows the actor.
int OVLuaUtils::CS_SetTraceActorShield(lua_State* L) {
    OVUIManager::Instance().SetTraceActorShield(S::ToUInt(L, 1), S::ToBool(L, 2));
    return 0;
}

int OVLuaUtils::CS_UIManagerGC(lua_State*) {
    OVUIManager::Instance().GC();
    return 0;
}

// ---- full-screen films

// The player's object goes once its film has ended or could not start, so that films the
// scripts play do not pile up as finished players in the scene.
int OVLuaUtils::CS_PlayFullScreenMovie(lua_State* L) {
    engine::VideoPlayer* player = engine::VideoPlayer::PlayFullScreenMovie(
        S::ToString(L, 1), engine::Color::Black(), engine::VideoPlayer::ControlMode::CancelOnInput,
        engine::VideoPlayer::ScalingMode::AspectFit);
    // Without a player there is no object to remove.
    if (player == nullptr) return 0;
    // A film that did not start cannot be expected to report its end, so its object is removed
    // here and the handler below is not attached.
    if (!player->isPlaying()) {
        engine::Object::Destroy(player->GetGameObject());
        return 0;
    }
    // The handler captures nothing and takes the player from its argument, so it does not depend
    // on the local pointer after this function has returned.
    player->loopPointReached += [](engine::VideoPlayer& p) { engine::Object::Destroy(p.GetGameObject()); };
    return 0;
}

// ---- cutscenes ----

int OVLuaUtils::CS_AddCutSceneActor(lua_State* L) {
    // The id is read as unsigned, so values from 2^31 up stay intact. CS_RemoveCutSceneActor and
    // CS_SetCSActorSex read it the same way, which keeps one id naming the same actor in all
    // three.
    OVActor* actor = OVCutSceneManager::Instance().AddActor(S::ToUInt(L, 1), S::ToInt(L, 2));
    // AddActor's answer is passed on without a null test here. PushActor has to leave exactly one
    // value on the stack to match the returned count.
    OVLuaActor::PushActor(L, actor);
    return 1;
}
int OVLuaUtils::CS_PlayCutScene(lua_State* L) {
    OVCutSceneManager::Instance().Load(S::ToString(L, 1));
    return 0;
}
int OVLuaUtils::CS_SkipCutScene(lua_State*) {
    OVCutSceneManager::Instance().Stop();
    return 0;
}
int OVLuaUtils::CS_PauseCutScene(lua_State*) {
    OVCutSceneManager::Instance().Pause();
    return 0;
}
int OVLuaUtils::CS_ResumeCutScene(lua_State*) {
    OVCutSceneManager::Instance().Resume();
    return 0;
}
int OVLuaUtils::CS_RemoveCutSceneActor(lua_State* L) {
    OVCutSceneManager::Instance().RemoveActor(S::ToUInt(L, 1));
    return 0;
}
int OVLuaUtils::CS_SetCutSceneTimePoint(lua_State* L) {
    // Whole seconds only: 2.9 seeks to 2.
    OVCutSceneManager::Instance().SetPlayTimePoint(static_cast<float>(S::ToInt(L, 1)));
    return 0;
}
int OVLuaUtils::CS_OpenSkipFrameController(lua_State* L) {
    OVCutSceneManager::Instance().OpenSkipFrameController(S::ToBool(L, 1));
    return 0;
}
int OVLuaUtils::CS_IsSkipFrameControllerOpen(lua_State* L) {
    S::PushBool(L, OVCutSceneManager::Instance().IsSkipFrameControllerOpen());
    return 1;
}
int OVLuaUtils::CS_SetCSActorSex(lua_State* L) {
    const std::uint32_t id = S::ToUInt(L, 1);
    const std::int32_t sex = S::ToInt(L, 2);
    // 1024 is the local player, even when a cutscene actor of that id exists.
    OVActor* actor = id == 1024 ? &OVActorMain::Instance() : OVCutSceneManager::Instance().FindActor(id);
    // FindActor may return null for an id it does not know; the call then does nothing and the
    // script is not told.
    if (actor) actor->Sex = sex;
    return 0;
}
int OVLuaUtils::CS_SetTrackMount(lua_State* L) {
    // A missing argument arrives as "", so the manager gets three texts whatever the script
    // passed.
    OVCutSceneManager::Instance().SetTrackMount(S::ToString(L, 1), S::ToString(L, 2), S::ToString(L, 3));
    return 0;
}
int OVLuaUtils::CS_SetTrackUnMount(lua_State* L) {
    OVCutSceneManager::Instance().SetTrackUnMount(S::ToString(L, 1));
    return 0;
}
