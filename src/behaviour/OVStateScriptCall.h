#pragma once
// Calls from the behaviour states into the game scripts. A script error is logged and the state
// goes on with its step: one bad callback must not stop an actor's presentation.

#include <string_view>
#include <utility>

#include "core/OVLogManager.h"
#include "script/LuaScriptError.h"
#include "script/OVLuaScripteManager.h"

namespace ovstate {

template <class... A>
void CallScript(std::string_view name, A&&... args) {
    try {
        OVLuaScripteManager::Instance().CallLuaFunction(name, std::forward<A>(args)...);
    } catch (const LuaScriptError& e) {
        OVLogManager::Instance().LogError(e.what());
    }
}

}  // namespace ovstate
