#pragma once
// Build settings of the script files. They must match the tools that prepare the
// game's scripts, so the build passes them in as compile definitions:
//   OV_LUA_SCRIPT_KEY        the 8-character ASCII text whose bytes are both the DES key
//                            and the initialisation vector of encrypted scripts
//   OV_LUA_LEGACY_SCRAMBLE   the byte every script byte of the legacy (iPhone) layout is
//                            combined with by exclusive or
// The values below are the defaults of a build that sets neither.

#ifndef OV_LUA_SCRIPT_KEY
#define OV_LUA_SCRIPT_KEY "ov5cr1pt"
#endif

#ifndef OV_LUA_LEGACY_SCRAMBLE
#define OV_LUA_LEGACY_SCRAMBLE 0x5A
#endif

#include <cstdint>
#include <string_view>

namespace ovscript {

inline constexpr std::string_view kScriptKey = OV_LUA_SCRIPT_KEY;
inline constexpr std::uint8_t kLegacyScramble = static_cast<std::uint8_t>(OV_LUA_LEGACY_SCRAMBLE);

static_assert(kScriptKey.size() == 8, "OV_LUA_SCRIPT_KEY must be 8 ASCII characters");
static_assert((OV_LUA_LEGACY_SCRAMBLE) >= 0 && (OV_LUA_LEGACY_SCRAMBLE) <= 255,
              "OV_LUA_LEGACY_SCRAMBLE must be one byte");

}  // namespace ovscript
