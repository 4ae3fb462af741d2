/*
 * Looks up script functions by dotted name, runs them in protected calls and turns a failure into
 * LuaScriptError. Call slips the message handler beneath the function for one call, while Batch
 * keeps it in place across several. Both end in Fail on an error, which copies the text out of
 * Lua, cuts the stack back and then throws.
 */
#include "script/OVLuaGateway.h"

#include "core/OVLogManager.h"
#include "script/LuaScriptError.h"
#include "script/OVLuaStack.h"

namespace {

// Runs protected: the scripts' tables may carry metamethods that raise (strict globals), and
// a failing step is a miss, never an unprotected error.
int ResolveDotted(lua_State* L) {
    std::size_t len = 0;
    const char* text = lua_tolstring(L, 1, &len);
    const std::string_view name(text, len);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    for (;;) {
        // Tested before each look-up, so "a.b.c" is a miss when a or a.b is not a table.
        if (!lua_istable(L, -1)) return 0;
        const std::size_t dot = name.find('.', start);
        const std::string_view key = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        lua_pushlstring(L, key.data(), key.size());
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (dot == std::string_view::npos) return lua_isfunction(L, -1) ? 1 : 0;
        start = dot + 1;
    }
}

// The registry key of the kept message handler.
char s_TracebackKey = 0;

// Throws the error on top as "<what>: <error>", after cutting the stack back to `top`.
[[noreturn]] void Fail(lua_State* L, std::string_view what, int top) {
    std::string message;
    if (!what.empty()) {
        message.assign(what);
        message += ": ";
    }
    std::size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    message.append(text != nullptr ? std::string_view(text, len) : std::string_view("(no error text)"));
    // The text is already copied into the message, because Lua may free the string once it is off
    // the stack.
    lua_settop(L, top);
    throw LuaScriptError(message);
}

}  // namespace

bool OVLuaGateway::PushFunction(lua_State* L, std::string_view dottedName) {
    const int top = lua_gettop(L);
    lua_pushcfunction(L, ResolveDotted);
    lua_pushlstring(L, dottedName.data(), dottedName.size());
    // A miss returns no value, which the request for one result fills up with nil, so the function
    // test catches it as well.
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_isfunction(L, -1)) return true;
    lua_settop(L, top);
    return false;
}

int OVLuaGateway::Traceback(lua_State* L) {
    if (!lua_isstring(L, 1)) {
        // Not a text: use its tostring form so the caller still learns something.
        lua_getglobal(L, "tostring");
        const bool haveToString = lua_isfunction(L, -1);
        lua_pop(L, 1);
        if (haveToString) {
            PushToString(L, 1);
        } else {
            lua_pushstring(L, "(error object is not a string)");
        }
        lua_replace(L, 1);
    }
    lua_getglobal(L, "debug");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_getfield(L, -1, "traceback");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return 1;
    }
    lua_pushvalue(L, 1);
    // Level 1 would be this handler itself, so level 2 leaves it out of the trace.
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

void OVLuaGateway::PushToString(lua_State* L, int idx) {
    // Pushing "tostring" shifts relative indexes, so they are made absolute first: -1 with five
    // values on the stack becomes 5. The registry and other pseudo-indexes stay as given.
    if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, idx);
    lua_call(L, 1, 1);
}

void OVLuaGateway::PushTraceback(lua_State* L) {
    lua_pushlightuserdata(L, &s_TracebackKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, &Traceback);
    lua_pushlightuserdata(L, &s_TracebackKey);
    // The copy goes into the registry, and the original stays on top for the caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void OVLuaGateway::Call(lua_State* L, std::string_view what, int nargs, int nresults) {
    // With five values and two arguments the function is at 3. The handler is inserted there, the
    // function moves to 4, and a failure cuts the stack back to 2.
    const int base = lua_gettop(L) - nargs;  // index of the function
    PushTraceback(L);
    lua_insert(L, base);
    if (lua_pcall(L, nargs, nresults, base) != 0) Fail(L, what, base - 1);
    lua_remove(L, base);
}

OVLuaGateway::Batch::Batch(lua_State* L) : m_L(L) {
    PushTraceback(L);
    m_Handler = lua_gettop(L);
}

// Removal goes by the fixed index taken at the start, so nothing beneath the handler may be added
// or removed during the batch.
OVLuaGateway::Batch::~Batch() { lua_remove(m_L, m_Handler); }

// Cutting just the error off leaves the handler in its slot, where the destructor expects it while
// the exception unwinds.
void OVLuaGateway::Batch::Failed(std::string_view what) { Fail(m_L, what, lua_gettop(m_L) - 1); }

void OVLuaGateway::LogScriptError(const LuaScriptError& error, std::string_view context) {
    // The text goes in as an argument, never as the format: a script's message may hold braces.
    if (context.empty())
        OVLogManager::Instance().LogError("{0}", error.what());
    else
        OVLogManager::Instance().LogError("{0}: {1}", context, error.what());
}

void OVLuaGateway::Load(lua_State* L, std::string_view bytes, const std::string& chunkName) {
    const int status = luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str());
    if (status != 0) {
        std::size_t len = 0;
        const char* text = lua_tolstring(L, -1, &len);
        std::string message = text != nullptr ? std::string(text, len) : std::string("cannot load chunk");
        lua_pop(L, 1);
        throw LuaScriptError(message);
    }
}
