/*
 * Lets Lua scripts open and read asset files. CS_OpenFile gives the script a handle that carries a
 * number instead of a pointer, and each method turns it back into a file through ToFile. When that
 * finds no file, the reading and seeking methods answer nil, while the others do nothing and
 * return no value.
 */
#include "script/OVLuaAssetFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "resources/OVAssetFile.h"
#include "resources/OVAssetFileManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaStack.h"

namespace {

const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaAssetFile, CS_OpenFile),
};

const OVLuaRegister::Entry kMethods[] = {
    OV_LUA_ENTRY(OVLuaAssetFile, Read),  OV_LUA_ENTRY(OVLuaAssetFile, Lines),
    OV_LUA_ENTRY(OVLuaAssetFile, Seek),  OV_LUA_ENTRY(OVLuaAssetFile, Close),
    OV_LUA_ENTRY(OVLuaAssetFile, Flush), OV_LUA_ENTRY(OVLuaAssetFile, SetVBuf),
    OV_LUA_ENTRY(OVLuaAssetFile, Write),
};

// Keeps "no data" apart from "empty data": nullopt becomes nil, while an empty string still
// reaches the script as a string.
int PushResult(lua_State* L, const std::optional<std::string>& bytes) {
    if (bytes) {
        OVLuaStack::PushBytes(L, *bytes);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

}  // namespace

void OVLuaAssetFile::RegisterLua(lua_State* L) {
    OVLuaRegister::Globals(L, kGlobals);
    RegisterLuaClass(L);
}

void OVLuaAssetFile::RegisterLuaClass(lua_State* L) {
    OVLuaRegister::Class(L, Metatable, kMethods);
}

// The lookup is repeated on every call and can give null, so callers test the result and do not
// store the pointer.
OVAssetFile* OVLuaAssetFile::ToFile(lua_State* L, int idx) {
    return OVLuaHandleTable::Instance().Resolve<OVAssetFile>(OVLuaHandleTable::ToHandle(L, idx, Metatable));
}

// ---------------------------------------------------------------- globals

int OVLuaAssetFile::CS_OpenFile(lua_State* L) {
    const std::string name = OVLuaStack::ToString(L, 1);
    const std::string mode = OVLuaStack::ToString(L, 2);
    std::shared_ptr<OVAssetFile> file = OVAssetFileManager::Instance().OpenFile(name, mode);
    // Zero stands for no handle, which covers both a failed open and a file without a number. The
    // shared pointer here ends with this call and the handle holds only the number, so the file
    // stays reachable only while something else owns it.
    const std::intptr_t number = file ? file->GetLuaIntPtr() : 0;
    if (number == 0) {
        lua_pushnil(L);
        return 1;
    }
    OVLuaHandleTable::PushHandle(L, static_cast<std::int32_t>(number), Metatable);
    return 1;
}

// ---------------------------------------------------------------- methods

int OVLuaAssetFile::Read(lua_State* L) {
    OVAssetFile* file = ToFile(L, 1);
    if (!file) {
        lua_pushnil(L);
        return 1;
    }
    // A number (or numeric text) is a count; a negative count reads one line.
    if (lua_isnumber(L, 2)) {
        const std::int32_t count = OVLuaStack::ToInt(L, 2);
        // Zero still counts as a count: 10 calls Read(10), 0 calls Read(0) and -1 calls
        // ReadLine().
        return PushResult(L, count >= 0 ? file->Read(count) : file->ReadLine());
    }
    // Text that is not numeric, and a missing argument too, goes to the overload that takes a
    // string.
    return PushResult(L, file->Read(OVLuaStack::ToString(L, 2)));
}

// Answers one line per call, not an iterator function as Lua's own file:lines does, so a script
// has to call it again for the next line.
int OVLuaAssetFile::Lines(lua_State* L) {
    OVAssetFile* file = ToFile(L, 1);
    if (!file) {
        lua_pushnil(L);
        return 1;
    }
    return PushResult(L, file->ReadLine());
}

int OVLuaAssetFile::Seek(lua_State* L) {
    OVAssetFile* file = ToFile(L, 1);
    if (!file) {
        lua_pushnil(L);
        return 1;
    }
    // The origin comes before the offset, as in Lua's own file:seek, with the file itself as
    // argument 1.
    const std::string whence = OVLuaStack::ToString(L, 2);
    const std::int32_t offset = OVLuaStack::ToInt(L, 3);
    OVLuaStack::PushNumber(L, file->Seek(whence, offset));
    return 1;
}

int OVLuaAssetFile::Close(lua_State* L) {
    if (OVAssetFile* file = ToFile(L, 1)) file->Close();
    return 0;
}

int OVLuaAssetFile::Flush(lua_State* L) {
    if (OVAssetFile* file = ToFile(L, 1)) file->Flush();
    return 0;
}

int OVLuaAssetFile::SetVBuf(lua_State* L) {
    if (OVAssetFile* file = ToFile(L, 1)) file->SetVBuf();
    return 0;
}

int OVLuaAssetFile::Write(lua_State* L) {
    if (OVAssetFile* file = ToFile(L, 1)) file->Write();
    return 0;
}
