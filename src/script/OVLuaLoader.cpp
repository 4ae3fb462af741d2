/*
 * Finds script files, undoes their encoding and hands the bytes to the interpreter as chunks. The
 * constructor hooks the module search, loadfile and dofile, binding the loader's address to each
 * closure so the static callbacks can find their object. These callbacks and DoFile share
 * PushChunk, which on failure pushes nothing and fills the error text when the interpreter
 * rejected the chunk. An empty text therefore means that no bytes were obtained, and the callers
 * word their errors by that difference.
 */
#include "script/OVLuaLoader.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/OVLogManager.h"
#include "lualib/OVLuaGuard.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"
#include "script/LuaScriptCrypto.h"
#include "script/LuaScriptError.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaStack.h"
#include "script/OVScriptBuildConfig.h"
#include "ui/OVUILanguage.h"

namespace {

constexpr std::string_view kLuaExt = ".lua";
constexpr std::uint8_t kBinaryChunkSignature = 0x1B;

bool EndsWithLua(const std::string& name) {
    // The size test comes first, as the subtraction would wrap around for a name shorter than the
    // extension.
    return name.size() >= kLuaExt.size() && name.compare(name.size() - kLuaExt.size(), kLuaExt.size(), kLuaExt) == 0;
}

std::string WithLuaExt(const std::string& name) { return EndsWithLua(name) ? name : name + std::string(kLuaExt); }

bool IsIPhone() {
    PlatformHelper* bridge = PlatformHelper::Instance();
    return bridge != nullptr && bridge->GetRuntimePlatform() == PlatformHelper::RuntimePlatform::IPhonePlayer;
}

void LogFailure(const std::string& name, const std::string& why) {
    OVLogManager::Instance().LogError("LoadLuaFile: {0} Failed! {1}", name, why);
}

std::int32_t ReadLE32(const std::uint8_t* p) {
    // Combines the bytes lowest first: 16, 1, 0, 0 give 16 + 256 = 272.
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

}  // namespace

bool OVLuaLoader::IsCPUArch64() {
    PlatformHelper* bridge = PlatformHelper::Instance();
    // Without a bridge, the pointer size of the running build decides.
    return bridge == nullptr ? sizeof(void*) == 8 : bridge->IsCPUArch64();
}

std::string OVLuaLoader::ScriptDataPath(const std::string& fileName) {
    return std::string(IsCPUArch64() ? "gameconfig/lua/" : "gameconfig/lua32/") + WithLuaExt(fileName);
}

std::optional<OVLuaLoader::Bytes> OVLuaLoader::LoadLuaFile(const std::string& fileName) {
    const std::string name = WithLuaExt(fileName);
    const bool arch64 = IsCPUArch64();
    const std::string path = OVArchiveManager::GetPath(ScriptDataPath(name));
    std::optional<Bytes> bytes = path.empty() ? std::nullopt : OVArchiveManager::LoadFile(path);
    if (!bytes) {
        LogFailure(name, "the file does not exist or cannot be read: " + (path.empty() ? name : path));
        return std::nullopt;
    }

    if (!(IsIPhone() && !arch64)) {
        std::error_code ec;
        // An Android asset is compared with its own length, so the check passes. Elsewhere a
        // failed size query sets ec, which skips the check instead of throwing.
        const auto fileSize =
            OVArchiveManager::IsAndroidAssetFile(path) ? bytes->size() : std::filesystem::file_size(path, ec);
        if (!ec && bytes->size() < fileSize) {
            OVLogManager::Instance().LogError(
                "LoadLuaFile with error length! File: {0}, ReqLength: {1}, ReadLength: {2}", name,
                static_cast<std::uint64_t>(fileSize), static_cast<std::uint64_t>(bytes->size()));
            return bytes;
        }
        if (!OVUILanguage::Instance().GetEnableLuaEncrypt()) return bytes;
        std::string why;
        if (auto plain = LuaScriptCrypto::Decrypt(*bytes, &why)) return plain;
        LogFailure(name, why);
        // A plain script still runs; a binary chunk that did not decrypt is corrupt or foreign
        // and is not handed to the interpreter.
        if (!bytes->empty() && (*bytes)[0] == kBinaryChunkSignature) return std::nullopt;
        return bytes;
    }

    // The legacy layout.
    const std::size_t size = bytes->size();
    if (size < 8) {
        LogFailure(name, "the legacy header does not fit the file");
        return std::nullopt;
    }
    const std::int32_t n = ReadLE32(bytes->data() + 4);
    // The earlier size test keeps size - 8 from wrapping. For a file of 20 bytes n may be 0 to 12,
    // and 12 leaves an empty script.
    if (n < 0 || static_cast<std::size_t>(n) > size - 8) {
        LogFailure(name, "the legacy header does not fit the file");
        return std::nullopt;
    }
    // With n = 5 in a 20-byte file the script begins at byte 13 and is 7 bytes long.
    Bytes script(bytes->begin() + 8 + n, bytes->end());
    for (auto& b : script) b ^= ovscript::kLegacyScramble;
    return script;
}

OVLuaLoader::OVLuaLoader(lua_State* L) : m_L(L) {
    OVLuaStackCheck check(L, 0, "OVLuaLoader::OVLuaLoader");
    // package.loaders = { preload searcher, this loader }
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaders");
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 1);  // the preload searcher
            // A new table takes the place of the old one, which drops its other searchers. The
            // insert puts it below the preload searcher so that rawseti can pop that searcher into
            // slot 1.
            lua_newtable(L);
            lua_insert(L, -2);
            lua_rawseti(L, -2, 1);
            lua_pushlightuserdata(L, this);
            lua_pushcclosure(L, &OVLuaGuard::Call<&OVLuaLoader::Searcher>, 1);
            lua_rawseti(L, -2, 2);
            // Index -3 is the package table, below the old loaders table and the new one.
            lua_setfield(L, -3, "loaders");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &OVLuaGuard::Call<&OVLuaLoader::LoadFileFunction>, 1);
    lua_setglobal(L, "loadfile");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &OVLuaGuard::Call<&OVLuaLoader::DoFileFunction>, 1);
    lua_setglobal(L, "dofile");
}

std::optional<OVLuaLoader::Bytes> OVLuaLoader::ReadFile(const std::string& fileName) { return LoadLuaFile(fileName); }

OVLuaLoader* OVLuaLoader::Self(lua_State* L) {
    // Upvalue 1 is the address bound by the constructor, so these functions work only as closures
    // that carry it.
    return static_cast<OVLuaLoader*>(lua_touserdata(L, lua_upvalueindex(1)));
}

bool OVLuaLoader::PushChunk(lua_State* L, const std::string& fileName, std::string* loadError) {
    const std::optional<Bytes> bytes = ReadFile(fileName);
    if (!bytes) return false;
    // The leading "@" marks the chunk name as a file name, which Lua then shows in messages and
    // tracebacks.
    const std::string chunkName = std::string("@").append(WithLuaExt(fileName));
    const int status =
        luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(), chunkName.c_str());
    if (status != 0) {
        *loadError = OVLuaStack::ToString(L, -1);
        lua_pop(L, 1);
        return false;
    }
    return true;
}

int OVLuaLoader::Searcher(lua_State* L) {
    std::string module = luaL_checkstring(L, 1);
    // The extension must go before dots become slashes: "ui.main.lua" turns into "ui/main", not
    // "ui/main/lua".
    if (EndsWithLua(module)) module.resize(module.size() - kLuaExt.size());
    for (char& c : module) {
        if (c == '.') c = '/';
    }
    std::string loadError;
    if (Self(L)->PushChunk(L, module, &loadError)) return 1;
    // A script that does not load stops `require` with an error. A miss is returned as text
    // instead, which `require` adds to its list of places tried.
    if (!loadError.empty()) {
        return OVLuaGuard::Raise(L, "error loading module '" + OVLuaStack::ToString(L, 1) + "' from script '" +
                                        WithLuaExt(module) + "':\n\t" + loadError);
    }
    const std::string miss = "\n\tno script '" + ScriptDataPath(module) + "'";
    lua_pushlstring(L, miss.data(), miss.size());
    return 1;
}

int OVLuaLoader::LoadFileFunction(lua_State* L) {
    const std::string name = luaL_checkstring(L, 1);
    std::string loadError;
    if (Self(L)->PushChunk(L, name, &loadError)) return 1;
    lua_pushnil(L);
    const std::string why = loadError.empty() ? "cannot read script '" + ScriptDataPath(name) + "'" : loadError;
    lua_pushlstring(L, why.data(), why.size());
    return 2;
}

int OVLuaLoader::DoFileFunction(lua_State* L) {
    const std::string name = luaL_checkstring(L, 1);
    // Drops extra arguments so that just the name lies under the chunk. After the call all else is
    // results: three of them make the top 4, and 4 - 1 is returned.
    lua_settop(L, 1);
    std::string loadError;
    if (!Self(L)->PushChunk(L, name, &loadError)) {
        return OVLuaGuard::Raise(L,
                                 loadError.empty() ? "cannot read script '" + ScriptDataPath(name) + "'" : loadError);
    }
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

void OVLuaLoader::DoFile(const std::string& fileName) {
    std::string loadError;
    if (!PushChunk(m_L, fileName, &loadError)) {
        throw LuaScriptError(loadError.empty() ? "cannot read script '" + ScriptDataPath(fileName) + "'" : loadError);
    }
    // The file name labels a script error, and results of the chunk are discarded.
    OVLuaGateway::Call(m_L, WithLuaExt(fileName), 0, 0);
}
