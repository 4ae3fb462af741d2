#pragma once
// The full-actor fixture with a bare interpreter that has only the actor binding registered, so
// that the scripts' calls reach the actors as in the game without the rest of the script host.
// `pack(...)` gives a call's results as "count:first,second,...".

#include <gtest/gtest.h>

#include <string>

#include "lualib/LuaApi.h"
#include "scriptapi/OVLuaActor.h"
#include "tests/actors/ActorModels.h"

namespace ovtest {

class LuaActorFixture : public ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
        OVLuaActor::RegisterLua(L);
        Run(R"(function pack(...)
                   local n = select('#', ...)
                   local t = {}
                   for i = 1, n do t[i] = tostring((select(i, ...))) end
                   return n .. ':' .. table.concat(t, ',')
               end)");
    }
    void TearDown() override {
        lua_close(L);
        ActorFixture::TearDown();
    }
    void Run(const std::string& source) {
        ASSERT_EQ(luaL_dostring(L, source.c_str()), 0) << lua_tostring(L, -1) << "\n" << source;
    }
    // An arrived actor of that model and its handle in the global `name`.
    OVActor* Handle(const std::string& name, std::uint32_t id, EActorType type, const std::string& model) {
        OVActor* a = Arrive(id, type, model);
        Run(name + " = CS_AddActor(" + std::to_string(id) + ", 0, 0)");
        return a;
    }

    lua_State* L = nullptr;
};

}  // namespace ovtest
