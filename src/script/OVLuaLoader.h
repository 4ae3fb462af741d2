#pragma once
// The one reader of script files. The interpreter asks it for the start script,
// for every module `require` loads (the module name's dots become slashes) and for
// `loadfile`/`dofile`; nothing else reads scripts.
//
// A script name maps to "gameconfig/lua/<name>.lua" on 64-bit processors and
// "gameconfig/lua32/<name>.lua" otherwise (".lua" is not doubled), resolved through
// the data-path override order. With script encryption switched on in
// "gameconfig/language.cfg" the file is DES-decrypted; on the iPhone without a
// 64-bit processor the legacy layout is read instead (an ignored 4-byte integer, a
// 4-byte little-endian length n, n bytes of text that are skipped, then the
// script, every byte of it scrambled with the build's one-byte scramble).
//
// The loader is the one place that loads chunks without OVLuaGateway::Load: its searcher,
// `loadfile` and `dofile` run inside the calling script and answer as the interpreter's own
// do (a load error is a value or a Lua error there, and `dofile` runs the chunk in the caller's
// call, unprotected). DoFile, the one entry from C++, runs its chunk through the gateway.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lualib/LuaApi.h"

class OVLuaLoader {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Becomes the interpreter's file reader: installs the module searcher (after the preload
    // searcher, in place of the file-system searchers) and the loader-backed `loadfile` and
    // `dofile`. The loader must outlive every use of the state.
    explicit OVLuaLoader(lua_State* L);
    virtual ~OVLuaLoader() = default;
    OVLuaLoader(const OVLuaLoader&) = delete;
    OVLuaLoader& operator=(const OVLuaLoader&) = delete;

    // The bytes to hand to the interpreter for a script name, or nullopt (failures are logged as
    // "LoadLuaFile: <name> Failed! <why>").
    static std::optional<Bytes> LoadLuaFile(const std::string& fileName);
    // The data path of a script ("gameconfig/lua/a/b.lua"), before the override order.
    static std::string ScriptDataPath(const std::string& fileName);
    // Whether scripts come from the 64-bit folder, as the platform bridge reports the processor.
    static bool IsCPUArch64();

    // The file of a script name: LoadLuaFile (no script bundles are registered).
    virtual std::optional<Bytes> ReadFile(const std::string& fileName);

    // Loads and runs a script file as a chunk; LuaScriptError when it is missing, does not
    // load or raises.
    void DoFile(const std::string& fileName);

private:
    static int Searcher(lua_State* L);
    static int LoadFileFunction(lua_State* L);
    static int DoFileFunction(lua_State* L);
    static OVLuaLoader* Self(lua_State* L);
    // Pushes the loaded chunk of a script, or nothing and answers false when there is no file.
    // A chunk that does not load raises a Lua error.
    bool PushChunk(lua_State* L, const std::string& fileName, std::string* loadError);

    lua_State* m_L;
};
