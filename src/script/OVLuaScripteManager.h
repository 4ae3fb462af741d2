#pragma once
// The Lua host: owns the client's one interpreter. Init creates it, opens the
// modules the scripts expect (pb, struct, lpeg), registers the script API in its
// fixed order and runs the built-in chunk; Start runs the start script
// "ovgameclient.lua" and "OVGameClient.init"; from then on Update drives the
// scripts' per-frame functions (at most once per 0.03 s of game time) and the other
// managers call script functions by their dotted global names. Until Start has
// finished, and again after quit, every call into the scripts is ignored.
//
// Script errors: CallLuaFunction throws LuaScriptError to its caller; the guarded
// calls (CallLuaFunctionGuarded, CallLuaBool, CallLuaUInt), CallLuaScript and the
// per-frame update log them. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lualib/LuaApi.h"
#include "script/LuaScriptError.h"
#include "script/OVLuaFunctionCache.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaStack.h"

class OVLuaLoader;

class OVLuaScripteManager {
public:
    // A cached function reference (a registry reference); NoFunction when there is none.
    using LuaFunctionRef = int;
    static constexpr LuaFunctionRef NoFunction = LUA_NOREF;
    static constexpr float UpdateCD = 0.03f;
    static constexpr const char* StartScript = "ovgameclient.lua";

    static OVLuaScripteManager& Instance();

    // Creates the interpreter and the script API; throws on a failure of the module openers,
    // a registration step or the built-in chunk. A second call does nothing.
    void Init();
    // Runs the start script and "OVGameClient.init" with the six start arguments; throws when
    // the script is missing or fails, or leaves the function undefined (calls stay ignored).
    void Start();
    // The per-frame script update; errors are logged and the call is retried next frame.
    void Update();
    // "OVGameClient.onAppQuit" (outside the editor, once started), then the interpreter goes.
    void OnApplicationQuit();

    bool IsInit() const { return m_bInit; }
    lua_State* State() const { return m_LuaState; }
    // The folder the binding layer names chunks after (data path + "/../../gameconfig/lua/" or
    // ".../lua32/"); set by Init.
    const std::string& ScriptSearchPath() const { return m_ScriptSearchPath; }

    bool UpdateUnscale() const { return m_updateUnscale; }
    void SetUpdateUnscale(bool on);

    // The function of a dotted global name, cached after the first hit; a miss is not cached and
    // gives the global "print" instead (NoFunction when that is missing too). NoFunction before
    // Start.
    LuaFunctionRef GetLuaFunction(std::string_view functionName);

    // Calls a script function by its dotted global name with the arguments in order (bool as a
    // boolean; integers, enumerations and floating point as numbers; texts as strings, a null
    // const char* as nil); results are discarded. Nothing happens before Start. A script error
    // throws LuaScriptError. The name is looked up as it is given (no text is built per call).
    template <class... A>
    void CallLuaFunction(std::string_view functionName, A&&... args) {
        if (!m_bInit) return;
        const LuaFunctionRef ref = GetLuaFunction(functionName);
        if (ref == NoFunction) return;
        auto push = [&](lua_State* L) {
            (void)L;
            (OVLuaStack::PushArg(L, args), ...);
        };
        CallReference(functionName, ref, static_cast<int>(sizeof...(A)), &PushThunk<decltype(push)>, &push);
    }

    // ---- guarded calls: a script error is logged (OVLuaGateway::Guard) and the caller goes on;
    // one failing script function must not stop the frame, the state or the event that called it.

    // CallLuaFunction, guarded.
    template <class... A>
    void CallLuaFunctionGuarded(std::string_view functionName, A&&... args) {
        OVLuaGateway::Guard([&] { CallLuaFunction(functionName, std::forward<A>(args)...); });
    }

    // How a guarded call that reads a result finds its function by name.
    enum class Lookup {
        // Looked up at every call; a name that is no function calls nothing.
        Fresh,
        // As CallLuaFunction: cached after the first hit; a miss calls "print" with the arguments.
        Cached,
    };

    // A guarded call that uses the first result: `read` takes it from the top of the stack. The
    // answer is `fallback` before Start, when nothing was called and after a script error
    // (logged). The stack is as it was.
    template <Lookup lookup = Lookup::Fresh, class R, class Read, class... A>
    R CallLuaFunctionFor(std::string_view functionName, R fallback, Read read, const A&... args) {
        lua_State* L = m_LuaState;
        if (!m_bInit || L == nullptr) return fallback;
        const int top = lua_gettop(L);
        R result = fallback;
        OVLuaGateway::Guard([&] {
            constexpr int nargs = static_cast<int>(sizeof...(A));
            if (!lua_checkstack(L, nargs + 2) || !PushFunction(lookup, functionName)) return;
            (OVLuaStack::PushArg(L, args), ...);
            OVLuaGateway::Call(L, functionName, nargs, 1);
            result = read(L);
        });
        lua_settop(L, top);
        return result;
    }

    // The first result as a boolean (Lua truth); false when there is none.
    template <Lookup lookup = Lookup::Fresh, class... A>
    bool CallLuaBool(std::string_view functionName, const A&... args) {
        return CallLuaFunctionFor<lookup>(functionName, false, &ReadBool, args...);
    }

    // The first result as an unsigned 32-bit number (fractions dropped); 0 for anything else.
    template <Lookup lookup = Lookup::Fresh, class... A>
    std::uint32_t CallLuaUInt(std::string_view functionName, const A&... args) {
        return CallLuaFunctionFor<lookup>(functionName, std::uint32_t{0}, &ReadUInt, args...);
    }

    // Runs a source text as one chunk; load and run errors are logged unchanged, never thrown.
    void CallLuaScript(const std::string& luaScript);

    // The text's GBK bytes with every byte from 0x80 up written as "**" and two upper-case
    // hexadecimal digits; characters GBK lacks count as "?".
    static std::string GetGBKEncode(const std::string& unicodeString);

    // The scripts' global "print": tostring of each argument, joined by tabs, logged once as
    // "LUA: " + text (at error level when the text contains "ERR").
    static int print(lua_State* L);

    // Diagnostics: called with each registration class's name as its step runs, in order.
    using RegistrationObserver = std::function<void(std::string_view registrar)>;
    void SetRegistrationObserver(RegistrationObserver observer) { m_RegistrationObserver = std::move(observer); }

    // Ends the interpreter without calling the scripts and forgets every cached function. For
    // tests that run several interpreters in one process.
    void ResetForTests();

private:
    OVLuaScripteManager();
    ~OVLuaScripteManager();

    template <class F>
    static void PushThunk(lua_State* L, void* f) {
        (*static_cast<F*>(f))(L);
    }
    using Pusher = void (*)(lua_State* L, void* context);
    void CallReference(std::string_view what, LuaFunctionRef ref, int nargs, Pusher push, void* context);
    // Pushes the function of the name as the lookup finds it and answers true; pushes nothing
    // and answers false when there is none.
    bool PushFunction(Lookup lookup, std::string_view functionName);
    static bool ReadBool(lua_State* L);
    static std::uint32_t ReadUInt(lua_State* L);

    void InitCSFunToLua();
    void RunBuiltInChunk();
    void CloseState();

    lua_State* m_LuaState = nullptr;
    bool m_bInit = false;
    float m_LastUpdateTime = 0.0f;
    bool m_updateUnscale = false;
    float m_LastUpdateUnscaleTime = 0.0f;
    std::unique_ptr<OVLuaLoader> m_LuaLoader;
    OVLuaFunctionCache m_dicFuncs;
    LuaFunctionRef m_FallbackRef = NoFunction;
    std::string m_ScriptSearchPath;
    RegistrationObserver m_RegistrationObserver;
};
