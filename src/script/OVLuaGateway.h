#pragma once
// The one way the client calls into the scripts: resolve a function by its
// dotted global name, run it in a protected call with a traceback, restore the
// stack and report a script error to the C++ caller as LuaScriptError naming
// what was called. Callers that must go on past a failing script (a callback,
// a notification) run their call under Guard, the one place such an error is
// logged and dropped.

#include <string>
#include <string_view>
#include <utility>

#include "lualib/LuaApi.h"
#include "script/LuaScriptError.h"

class OVLuaGateway {
public:
    // Pushes the function a dotted name denotes ("OVGameClient.update": the field "update" of
    // the global table "OVGameClient"; a plain name is a global) and answers true; pushes nothing
    // and answers false when a step is not a table or the value is not a function.
    static bool PushFunction(lua_State* L, std::string_view dottedName);

    // Calls the function lying below `nargs` arguments at the top of the stack and leaves
    // `nresults` results (LUA_MULTRET: all) in their place. On a script error the function and
    // its arguments are removed and LuaScriptError is thrown with "<what>: <error and traceback>"
    // (just the error and traceback when `what` is empty).
    static void Call(lua_State* L, std::string_view what, int nargs, int nresults);

    // A run of calls that share one message handler: the handler is pushed once when the batch
    // begins and removed when it ends, so each call costs only its protected call. Between the
    // two, every value the batch's calls push lies above the handler; whatever is left there
    // when the batch ends moves down one place. Calls behave as OVLuaGateway::Call.
    class Batch {
    public:
        explicit Batch(lua_State* L);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // Inline: a batch's calls are its callers' inner loop.
        void Call(std::string_view what, int nargs, int nresults) {
            if (lua_pcall(m_L, nargs, nresults, m_Handler) != 0) Failed(what);
        }

    private:
        // The failed call's error lies where its function was.
        [[noreturn]] void Failed(std::string_view what);

        lua_State* m_L;
        int m_Handler;
    };

    // Runs `call` (calls into the scripts) and logs the LuaScriptError it throws instead of
    // passing it on: the error text unchanged (braces and all), or "<context>: <error>" with a
    // context. Answers whether the call ran through. The stack is left as the failed call left
    // it; a caller that pushed values of its own restores its top.
    template <class F>
    static bool Guard(F&& call, std::string_view context = {}) {
        try {
            std::forward<F>(call)();
            return true;
        } catch (const LuaScriptError& e) {
            LogScriptError(e, context);
            return false;
        }
    }

    // Loads a chunk of source or precompiled bytes under the chunk name; on failure nothing is
    // pushed and LuaScriptError is thrown with the load error.
    static void Load(lua_State* L, std::string_view bytes, const std::string& chunkName);

    // The message handler of every protected call: the error text followed by the traceback.
    static int Traceback(lua_State* L);
    // Pushes Traceback, made once per interpreter and kept in its registry (a new C function
    // value per call would be garbage for the collector).
    static void PushTraceback(lua_State* L);

    // Pushes tostring(value at idx), calling the global "tostring" in the running Lua call. For
    // code that already runs inside one (a registered function, the message handler): an error
    // raises there, as it would in a script's own call.
    static void PushToString(lua_State* L, int idx);

private:
    static void LogScriptError(const LuaScriptError& error, std::string_view context);
};
