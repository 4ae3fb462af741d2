/*
 * Builds the Lua interpreter, gives it the C++ script API and carries calls from the client into
 * script functions. Init creates the state, opens the modules, runs the registration steps and
 * then a built-in chunk that changes the UI node class; Start runs the start script and sets
 * m_bInit, which gates the later calls. Functions called by name are kept as registry references
 * in m_dicFuncs, which mean something only for the state that made them. CloseState therefore
 * drops the state, the references, the loader and the garbage collection hook together. The
 * scripts' print and the GBK escaping are handled here too.
 */
#include "script/OVLuaScripteManager.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "core/OVGame.h"
#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "lualib/LuaPb.h"
#include "lualib/LuaStruct.h"
#include "lualib/OVLuaGuard.h"
#include "network/OVLuaNetwork.h"
#include "platform/HostSDKEnum.h"
#include "platform/PlatformHelper.h"
#include "script/OVLuaAssetFile.h"
#include "script/OVLuaClassGlue.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaLoader.h"
#include "script/OVLuaScriptElapsedTimer.h"
#include "script/OVLuaSimpleLogic.h"
#include "script/OVLuaUILanguage.h"
#include "script/OVLuaUtils.h"
#include "script/OVScriptEntryPoints.h"
#include "scriptapi/OVLuaActor.h"
#include "scriptapi/OVLuaActorLight.h"
#include "scriptapi/OVLuaActorPub.h"
#include "scriptapi/OVLuaBullet.h"
#include "scriptapi/OVLuaEffect.h"
#include "scriptapi/OVLuaScene.h"
#include "scriptapi/OVLuaVoxel.h"
#include "ui/OVLuaUIDlg.h"
#include "update/OVAutoUpdate.h"

// luaL_ref answers with a positive number or LUA_REFNIL, so LUA_NOREF can stand for "no function"
// without clashing with a real reference.
static_assert(OVLuaScripteManager::NoFunction == LUA_NOREF);

namespace {

// The registration steps, in the order the script API fixes. A step without a function
// belongs to a subsystem whose script API is not built yet; it registers there once it is.
struct RegistrationStep {
    // Given to the registration observer, and with ".RegisterLua" added it names the call in
    // errors.
    const char* name;
    void (*registerLua)(lua_State* L);
};

constexpr RegistrationStep kRegistrationSteps[] = {
    {"OVLuaScene", &OVLuaScene::RegisterLua},
    {"OVLuaUtils", &OVLuaUtils::RegisterLua},
    {"OVLuaUIDlg", &OVLuaUIDlg::RegisterLua},
    {"OVLuaVoxel", &OVLuaVoxel::RegisterLua},
    {"OVLuaActor", &OVLuaActor::RegisterLua},
    {"OVLuaActorLight", &OVLuaActorLight::RegisterLua},
    {"OVLuaBullet", &OVLuaBullet::RegisterLua},
    {"OVLuaNetwork", &OVLuaNetwork::RegisterLua},
    {"OVLuaEffect", &OVLuaEffect::RegisterLua},
    {"OVLuaSimpleLogic", &OVLuaSimpleLogic::RegisterLua},
    {"OVLuaAssetFile", &OVLuaAssetFile::RegisterLua},
    {"OVLuaActorPub", &OVLuaActorPub::RegisterLua},
    {"OVLuaScriptElapsedTimer", &OVLuaScriptElapsedTimer::RegisterLua},
    {"OVUILanguage", &OVLuaUILanguage::RegisterLua},
};

// The built-in chunk: cached child look-ups and unchanged-text skipping for UI nodes. It gets
// the binding layer's null test and the UI node class table as its two arguments.
constexpr std::string_view kBuiltInChunk = R"lua(
local isnull, uiclass = ...
UIObjectCacheCount = 0
UIObjectCacheDic = setmetatable({}, { __mode = "kv" })

function FindCacheChild(self, name)
    local cache = UIObjectCacheDic[self]
    if cache == nil then
        cache = {}
        UIObjectCacheDic[self] = cache
        UIObjectCacheCount = UIObjectCacheCount + 1
    end
    local child = cache[name]
    if child == 0 then
        return nil
    end
    if child == nil then
        child = self:FindChildEX(name)
        if child == nil then
            cache[name] = 0
        else
            cache[name] = child
        end
    end
    return child
end

function ClearUIDic(tb)
    for k in pairs(tb) do
        if isnull(k) then
            tb[k] = nil
        end
    end
end

function SetPureTextCache(self, text)
    if self._CacheText == text then
        return
    end
    self._CacheText = text
    self:SetPureTextNoCache(text)
end

uiclass.FindChild = FindCacheChild
uiclass.SetPureText = SetPureTextCache
)lua";

// Runs under lua_cpcall because opening the libraries can raise, for instance when memory runs
// out, and an error outside a protected call would end the process.
int OpenStandardLibraries(lua_State* L) {
    luaL_openlibs(L);
    return 0;
}

// pb, struct and LPeg, each also in package.loaded and as its global.
int OpenModules(lua_State* L) {
    struct Module {
        const char* name;
        lua_CFunction open;
    };
    const Module modules[] = {{"pb", &luaopen_pb}, {"struct", &luaopen_struct}, {"lpeg", &luaopen_lpeg}};
    for (const Module& m : modules) {
        // Drops whatever the previous opener left, so that the top after m.open belongs to this
        // module alone.
        lua_settop(L, 0);
        m.open(L);
        // The module is the opener's result, on top (openers may leave more below it).
        const int module = lua_gettop(L);
        // Stops with a Lua error before a non-table could be published under the module's name.
        if (!lua_istable(L, module)) luaL_error(L, "module '%s' did not open", m.name);
        lua_getglobal(L, "package");
        lua_getfield(L, -1, "loaded");
        lua_pushvalue(L, module);
        // With the entry in package.loaded, require("pb") returns this table at once and does not
        // search for a file.
        lua_setfield(L, -2, m.name);
        // Removes "loaded" and "package" but leaves the module at its own index, from where it is
        // pushed again for the global.
        lua_pop(L, 2);
        lua_pushvalue(L, module);
        lua_setglobal(L, m.name);
    }
    lua_settop(L, 0);
    return 0;
}

// Runs one row of kRegistrationSteps inside a protected call. The argument is a row index pushed
// by the loop in InitCSFunToLua, which keeps it within the table.
int RunRegistrationStep(lua_State* L) {
    const auto index = static_cast<std::size_t>(lua_tointeger(L, 1));
    // Removes the index so that the registrar starts on an empty stack.
    lua_settop(L, 0);
    kRegistrationSteps[index].registerLua(L);
    return 0;
}

// Gives the class glue's registration the lua_CFunction form that a guarded call needs.
int RegisterClassGlue(lua_State* L) {
    OVLuaClassGlue::Register(L);
    return 0;
}

// A full collection of the Lua heap, protected: a finalizer that raises must not end the
// process, it is logged.
int CollectLuaHeap(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// The engine's garbage collection also collects the interpreter's heap, from Init until
// the interpreter is disposed. Plain values: the hook may outlive the host at exit.
lua_State* s_CollectedState = nullptr;
// Zero means that no hook is installed; RemoveGCHook tests for it.
int s_GCHookId = 0;

// Called by the engine, possibly while other code has values on the Lua stack, so the height is
// saved first and restored at the end. On failure lua_cpcall leaves the error message on top; it
// is logged and then dropped by the same lua_settop.
void CollectHook() {
    lua_State* L = s_CollectedState;
    if (L == nullptr) return;
    const int top = lua_gettop(L);
    if (lua_cpcall(L, &CollectLuaHeap, nullptr) != 0) {
        OVLogManager::Instance().LogError("OVLuaScripteManager, Lua garbage collection: {0}",
                                          OVLuaStack::ToString(L, -1));
    }
    lua_settop(L, top);
}

// Clears the state before touching the engine's list, so a hook that still fires finds null and
// returns. Calling it with nothing installed is harmless.
void RemoveGCHook() {
    s_CollectedState = nullptr;
    if (s_GCHookId != 0) engine::GC::RemoveCollectHook(s_GCHookId);
    s_GCHookId = 0;
}

// Removes an earlier hook first, so one hook at most is registered from here and it always belongs
// to the newest state.
void InstallGCHook(lua_State* L) {
    RemoveGCHook();
    s_CollectedState = L;
    s_GCHookId = engine::GC::AddCollectHook(&CollectHook);
}

// Answers with a default-built helper when the client has set no bridge, so Init and Start can ask
// for paths and the platform id either way. The pointer is read afresh at each call, so a bridge
// that is set later takes over.
PlatformHelper& Bridge() {
    static PlatformHelper s_fallback;
    PlatformHelper* bridge = PlatformHelper::Instance();
    return bridge != nullptr ? *bridge : s_fallback;
}

}  // namespace

OVLuaScripteManager& OVLuaScripteManager::Instance() {
    static OVLuaScripteManager s_instance;
    return s_instance;
}

OVLuaScripteManager::OVLuaScripteManager() = default;

OVLuaScripteManager::~OVLuaScripteManager() {
    // At exit the engine's hook list may be gone already: the hook stays, a no-op without a
    // state.
    s_GCHookId = 0;
    // With the id already zero, RemoveGCHook inside CloseState only clears the state pointer and
    // leaves the engine's hook list alone.
    CloseState();
}

// The order matters. The hook goes first so that no collection can reach a closed state, then
// lua_close runs the remaining finalizers, and the loader, which was built on the state, is
// released after it. Works without a state too, which the destructor and repeated calls rely on.
void OVLuaScripteManager::CloseState() {
    RemoveGCHook();
    if (m_LuaState != nullptr) lua_close(m_LuaState);
    m_LuaState = nullptr;
    // The references lived in the closed state's registry, so they are forgotten and not passed to
    // luaL_unref.
    m_dicFuncs.Clear();
    m_FallbackRef = NoFunction;
    m_LuaLoader.reset();
}

// Also drops the registration observer, so a test that wants one has to set it again before the
// next Init.
void OVLuaScripteManager::ResetForTests() {
    CloseState();
    m_bInit = false;
    m_LastUpdateTime = 0.0f;
    m_updateUnscale = false;
    m_LastUpdateUnscaleTime = 0.0f;
    m_ScriptSearchPath.clear();
    m_RegistrationObserver = nullptr;
}

// ---------------------------------------------------------------- start-up

void OVLuaScripteManager::Init() {
    // A state without m_bInit means that Init has run and Start has not finished; that counts as
    // done too. After a failed Init both are clear, so it can be tried again.
    if (m_bInit || m_LuaState != nullptr) return;
    if (Bridge().GetPlatformId() == static_cast<int>(HostSDKEnum::EPlatformType_BeginEvents)) {
        OVAutoUpdate::Instance().SdkLogEvent("lua_begin");
    }
    m_ScriptSearchPath = engine::Application::dataPath() +
                         (OVLuaLoader::IsCPUArch64() ? "/../../gameconfig/lua/" : "/../../gameconfig/lua32/");
    lua_State* L = luaL_newstate();
    if (L == nullptr) throw LuaScriptError("OVLuaScripteManager.Init: cannot create the interpreter");
    // Stored before the set-up continues, because InitCSFunToLua and RunBuiltInChunk read the
    // member and CloseState must find the state to close it on failure.
    m_LuaState = L;
    try {
        if (lua_cpcall(L, &OpenStandardLibraries, nullptr) != 0) {
            throw LuaScriptError("OVLuaScripteManager.Init: cannot open the standard libraries: " +
                                 OVLuaStack::ToString(L, -1));
        }
        m_LuaLoader = std::make_unique<OVLuaLoader>(L);
        InitCSFunToLua();
        // Installed last, so engine collections start to drive the Lua heap only once the script
        // API is complete.
        InstallGCHook(L);
    } catch (const std::exception&) {
        // Closes the half-built state, then rethrows the same exception. Its message is already a
        // C++ string, so it outlives the interpreter.
        CloseState();
        throw;
    }
}

// Registers everything the scripts see. The class glue comes before the built-in chunk, which
// takes the UI node class table from it.
void OVLuaScripteManager::InitCSFunToLua() {
    lua_State* L = m_LuaState;
    lua_checkstack(L, 8);

    lua_pushcfunction(L, &OVLuaGuard::Call<&OpenModules>);
    OVLuaGateway::Call(L, "OVLuaScripteManager.Init(pb, struct, lpeg)", 0, 0);

    // Replaces the print that the standard libraries have just installed. GetLuaFunction also
    // falls back on this global when a name is not found.
    lua_pushcfunction(L, &OVLuaGuard::Call<&OVLuaScripteManager::print>);
    lua_setfield(L, LUA_GLOBALSINDEX, "print");

    for (std::size_t i = 0; i < std::size(kRegistrationSteps); ++i) {
        const RegistrationStep& step = kRegistrationSteps[i];
        // Comes before the test for a function, so the observer hears of steps that register
        // nothing as well.
        if (m_RegistrationObserver) m_RegistrationObserver(step.name);
        if (step.registerLua == nullptr) continue;
        lua_pushcfunction(L, &OVLuaGuard::Call<&RunRegistrationStep>);
        // Row 1, for example, runs OVLuaUtils::RegisterLua, and a failure is reported under
        // "OVLuaUtils.RegisterLua".
        lua_pushinteger(L, static_cast<lua_Integer>(i));
        OVLuaGateway::Call(L, std::string(step.name) + ".RegisterLua", 1, 0);
    }
    lua_settop(L, 0);

    lua_pushcfunction(L, &OVLuaGuard::Call<&RegisterClassGlue>);
    OVLuaGateway::Call(L, "OVLuaClassGlue.Register", 0, 0);

    RunBuiltInChunk();
}

// The two pushes match the chunk's "local isnull, uiclass = ..." in order. Afterwards FindChild on
// UI nodes goes through a per-node cache, where 0 records a child that was not found, so
// FindChildEX is not asked again for that name while the cache lives. SetPureText skips a text
// equal to the last one set.
void OVLuaScripteManager::RunBuiltInChunk() {
    lua_State* L = m_LuaState;
    OVLuaGateway::Load(L, kBuiltInChunk, "=[OVLuaScripteManager built-in]");
    lua_pushcfunction(L, &OVLuaGuard::Call<&OVLuaClassGlue::IsNull>);
    OVLuaClassGlue::PushClass(L, OVLuaClassGlue::UIObjectClass);
    OVLuaGateway::Call(L, "OVLuaScripteManager built-in chunk", 2, 0);
}

void OVLuaScripteManager::Start() {
    // m_bInit is set only at the end, so a second call after success does nothing, while a Start
    // that threw can be repeated.
    if (m_bInit) return;
    if (m_LuaState == nullptr) throw LuaScriptError("OVLuaScripteManager.Start: the interpreter does not exist");
    lua_State* L = m_LuaState;
    OVLuaStackCheck check(L, 0, "OVLuaScripteManager::Start");
    // Must run before the look-up below, since the start script is expected to define that
    // function.
    m_LuaLoader->DoFile(StartScript);

    if (!OVLuaGateway::PushFunction(L, ovscript::entry::GameClientInit)) {
        OVLogManager::Instance().LogError("OVLuaScripteManager.Start, Lua function {0} not found",
                                          ovscript::entry::GameClientInit);
        throw LuaScriptError(std::string("OVLuaScripteManager.Start: ") + ovscript::entry::GameClientInit +
                             " is not defined");
    }
    PlatformHelper& bridge = Bridge();
    int platform = static_cast<int>(bridge.GetRuntimePlatform());
    // Platforms 2 to 5 pass through unchanged and everything else is reported as 1: 3 stays 3,
    // while 0 and 7 become 1.
    if (platform < 2 || platform > 5) platform = 1;
    const std::string update =
        OVGame::Instance().UseTestServer ? bridge.GetTestServerUpdatePath("") : bridge.GetUpdatePath("");
    // The function already lies on the stack, so these pushes are its parameters in order, and
    // their number must equal the 6 given to Call.
    OVLuaStack::PushArg(L, platform);
    OVLuaStack::PushArg(L, bridge.GetWritablePath(""));
    OVLuaStack::PushArg(L, bridge.GetPath(""));
    OVLuaStack::PushArg(L, update);
    OVLuaStack::PushArg(L, bridge.GetStreamAssetsPath(""));
    OVLuaStack::PushArg(L, bridge.IsDebugBuild());
    OVLuaGateway::Call(L, ovscript::entry::GameClientInit, 6, 0);
    // Until here CallLuaFunction returns without calling, so calls made from C++ while the init
    // function runs have no effect.
    m_bInit = true;
}

// ---------------------------------------------------------------- per frame

void OVLuaScripteManager::Update() {
    if (!m_bInit) return;
    const float now = engine::Time::time();
    // The comparison is strict and the time moves on to "now", not by a fixed step. With frames of
    // 0.02 s the scripts run every second frame: after a call at 10.00, 10.02 is skipped and 10.04
    // calls. The time is stored after the call, so a failed one leaves it untouched.
    if (now - m_LastUpdateTime > UpdateCD) {
        try {
            CallLuaFunction(ovscript::entry::GameClientUpdate, now);
            m_LastUpdateTime = now;
        } catch (const std::exception&) {
            OVLogManager::Instance().LogError("OVLuaScripteManager.Update, {0}",
                                              OVLogManager::DescribeException(std::current_exception()));
        }
    }
    // The script call above may have led to a quit, which closes the interpreter and clears the
    // flag.
    if (!m_bInit) return;
    const float unscaled = engine::Time::unscaledTime();
    if (m_updateUnscale && unscaled - m_LastUpdateUnscaleTime > UpdateCD) {
        try {
            // Passes the elapsed real time, where the call above passes the absolute game time. A
            // failed call keeps the old start: last success at 5.00, failure at 5.04, and success
            // at 5.08 receives 0.08, so no time is lost.
            CallLuaFunction(ovscript::entry::TimerManagerUpdateUnscale, unscaled - m_LastUpdateUnscaleTime);
            m_LastUpdateUnscaleTime = unscaled;
        } catch (const std::exception&) {
            OVLogManager::Instance().LogError("OVLuaScripteManager.Update, {0}",
                                              OVLogManager::DescribeException(std::current_exception()));
        }
    }
}

void OVLuaScripteManager::SetUpdateUnscale(bool on) {
    if (on == m_updateUnscale) return;
    // Starts counting from now. Switched on at 100 s with an old mark of 40 s, the first call
    // would otherwise report 60 s.
    if (on) m_LastUpdateUnscaleTime = engine::Time::unscaledTime();
    m_updateUnscale = on;
}

void OVLuaScripteManager::OnApplicationQuit() {
    // The quit call is not guarded: its error goes to the caller, but the interpreter goes
    // either way.
    struct Dispose {
        OVLuaScripteManager* self;
        // A destructor does this so that it also happens when the quit call below throws.
        ~Dispose() {
            self->CloseState();
            self->m_bInit = false;
        }
    } dispose{this};
    if (!engine::Application::isEditor() && m_bInit) {
        CallLuaFunction(ovscript::entry::GameClientOnAppQuit, engine::Time::time());
    }
}

// ---------------------------------------------------------------- calls into the scripts

OVLuaScripteManager::LuaFunctionRef OVLuaScripteManager::GetLuaFunction(std::string_view functionName) {
    if (!m_bInit || m_LuaState == nullptr) return NoFunction;
    // The cached reference pins the function found first: if a script later assigns a different
    // function to the name, calls through here still reach the earlier one until the state is
    // closed.
    if (const LuaFunctionRef* cached = m_dicFuncs.Find(functionName)) return *cached;
    lua_State* L = m_LuaState;
    if (OVLuaGateway::PushFunction(L, functionName)) {
        // luaL_ref pops the function, so the stack is level again on this path.
        const LuaFunctionRef ref = luaL_ref(L, LUA_REGISTRYINDEX);
        m_dicFuncs.Insert(functionName, ref);
        return ref;
    }
    // A miss goes to "print", looked up afresh each time.
    if (m_FallbackRef != NoFunction) {
        // Frees the previous fallback, so repeated misses hold one registry slot at most. A
        // fallback reference is therefore good only until the next miss and must not be stored.
        luaL_unref(L, LUA_REGISTRYINDEX, m_FallbackRef);
        m_FallbackRef = NoFunction;
    }
    if (OVLuaGateway::PushFunction(L, "print")) {
        m_FallbackRef = luaL_ref(L, LUA_REGISTRYINDEX);
        return m_FallbackRef;
    }
    OVLogManager::Instance().LogError("OVLuaScripteManager.GetLuaFunction, Lua function print not found");
    return NoFunction;
}

void OVLuaScripteManager::CallReference(std::string_view what, LuaFunctionRef ref, int nargs, Pusher push,
                                        void* context) {
    lua_State* L = m_LuaState;
    OVLuaStackCheck check(L, 0, "OVLuaScripteManager::CallLuaFunction");
    // Asks for the arguments, the function, the handler and one slot more, so two arguments need
    // 5. Failing here throws before anything is pushed.
    if (!lua_checkstack(L, nargs + 3)) throw LuaScriptError(std::string(what) + ": Lua stack overflow");
    // A batch of one: the handler goes below the function as it is pushed, never inserted.
    OVLuaGateway::Batch batch(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    // The context points at a lambda in CallLuaFunction's frame that refers to the caller's
    // arguments, so it is valid only during this call.
    push(L, context);
    batch.Call(what, nargs, 0);
}

// With Lookup::Cached, true may mean that "print" was pushed in place of a missing function.
bool OVLuaScripteManager::PushFunction(Lookup lookup, std::string_view functionName) {
    if (lookup == Lookup::Fresh) return OVLuaGateway::PushFunction(m_LuaState, functionName);
    const LuaFunctionRef ref = GetLuaFunction(functionName);
    if (ref == NoFunction) return false;
    lua_rawgeti(m_LuaState, LUA_REGISTRYINDEX, ref);
    return true;
}

bool OVLuaScripteManager::ReadBool(lua_State* L) { return lua_toboolean(L, -1) != 0; }

std::uint32_t OVLuaScripteManager::ReadUInt(lua_State* L) {
    if (!lua_isnumber(L, -1)) return 0;
    const double v = lua_tonumber(L, -1);
    if (!(v >= 0 && v < 4294967296.0)) return 0;
    return static_cast<std::uint32_t>(v);
}

void OVLuaScripteManager::CallLuaScript(const std::string& luaScript) {
    if (!m_bInit || m_LuaState == nullptr) return;
    lua_State* L = m_LuaState;
    OVLuaStackCheck check(L, 0, "OVLuaScripteManager::CallLuaScript");
    OVLuaGateway::Guard([&] {
        // The leading "=" makes Lua show the rest of the name as it stands in error messages.
        OVLuaGateway::Load(L, luaScript, "=[CallLuaScript]");
        OVLuaGateway::Call(L, "", 0, 0);
    });
}

// ---------------------------------------------------------------- print and GBK

int OVLuaScripteManager::print(lua_State* L) {
    const int n = lua_gettop(L);
    // Logs nothing for an empty call, where the standard print would write an empty line.
    if (n == 0) return 0;
    std::string text;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) text += '\t';
        OVLuaGateway::PushToString(L, i);
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        // Appends by length, so zero bytes inside a string are kept.
        if (s != nullptr) text.append(s, len);
        lua_pop(L, 1);
    }
    const std::string line = "LUA: " + text;
    // Case matters and any position counts: "ERROR" goes to the error level, "error" does not.
    if (text.find("ERR") != std::string::npos) {
        OVLogManager::Instance().LogError(line);
    } else {
        OVLogManager::Instance().LogInfo(line);
    }
    return 0;
}

namespace {

// Length of the UTF-8 sequence a lead byte starts (1 for stray bytes).
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Converts in pieces of up to 256 bytes. iconv moves the input pointer and the remaining count
// itself, so each round continues where the last one stopped. Without a GBK converter the result
// is empty.
std::vector<unsigned char> ToGBK(const std::string& text) {
    std::vector<unsigned char> out;
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    std::vector<char> input(text.begin(), text.end());
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // Stored before the error is examined, because iconv may have converted a good part of the
        // text before it stopped.
        out.insert(out.end(), buffer, o);
        if (r != static_cast<std::size_t>(-1)) continue;
        // The buffer was merely full; the next round goes on with an empty one.
        if (errno == E2BIG) continue;
        // A character GBK lacks, or broken UTF-8: one "?" in its place.
        out.push_back('?');
        // The limit matters for a text cut off inside a character: a lone 0xE4 at the end asks for
        // 3 bytes but only 1 is left.
        const std::size_t skip = std::min(SequenceLength(static_cast<unsigned char>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

// For example "A中" has the GBK bytes 41 D6 D0 and becomes "A**D6**D0".
std::string OVLuaScripteManager::GetGBKEncode(const std::string& unicodeString) {
    std::string result;
    for (const unsigned char b : ToGBK(unicodeString)) {
        if (b < 0x80) {
            result += static_cast<char>(b);
        } else {
            // Four characters and the terminator need 5 of the 8 bytes. The byte is unsigned, so
            // it prints as exactly two digits.
            char hex[8];
            std::snprintf(hex, sizeof hex, "**%02X", b);
            result += hex;
        }
    }
    return result;
}
