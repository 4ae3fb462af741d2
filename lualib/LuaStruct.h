#pragma once
// The "struct" module: binary packing of Lua values into strings and back.
//
//   struct.pack(fmt, v1, v2, ...)  -> string
//   struct.unpack(fmt, s [, i])    -> v1, v2, ..., next position
//   struct.size(fmt)               -> bytes the format takes
//
// Format letters:
//   >  big endian        <  little endian      =  native endian
//   ![n]  maximum alignment n, a power of 2 (default: the native alignment); without "!" nothing
//         is aligned
//   x  one zero byte (pack) / one byte skipped (unpack)
//   b B  signed / unsigned char        h H  signed / unsigned short
//   l L  signed / unsigned long        T  size_t
//   i[n] I[n]  signed / unsigned integer of n bytes (default sizeof(int)), n from 1 to 16
//   c[n]  n characters (default 1); c0 packs the whole string, and unpacks as many bytes as
//         the number unpacked just before it says (that number is not returned)
//   s  zero-terminated string
//   f  float     d  double     (space)  ignored
// Numbers are Lua numbers (doubles): integers beyond 2^53 lose precision.
// unpack's position may lie past the end of the data: no item can be read there, and a format
// without items answers the position back. A c0 count larger than the data left is refused.

#include "lualib/LuaApi.h"

int luaopen_struct(lua_State* L);
