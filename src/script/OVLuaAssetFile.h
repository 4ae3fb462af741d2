#pragma once
// The data-file script API: the global CS_OpenFile and the metatable "OVAssetFile", whose
// methods read the file of the handle (argument 1). Results come back as byte strings of exact
// length. A handle whose file object is gone makes Read, Lines and Seek return nil and the other
// methods do nothing. Registered eleventh in the host's order.

#include "lualib/LuaApi.h"

class OVAssetFile;

class OVLuaAssetFile {
public:
    static constexpr const char* Metatable = "OVAssetFile";

    static void RegisterLua(lua_State* L);
    static void RegisterLuaClass(lua_State* L);

    // ---- globals
    static int CS_OpenFile(lua_State* L);

    // ---- methods of "OVAssetFile", in registration order
    static int Read(lua_State* L);
    static int Lines(lua_State* L);
    static int Seek(lua_State* L);
    static int Close(lua_State* L);
    static int Flush(lua_State* L);
    static int SetVBuf(lua_State* L);
    static int Write(lua_State* L);

    // The file object of the handle at idx, or null when it is not a file handle or is gone.
    static OVAssetFile* ToFile(lua_State* L, int idx);
};
