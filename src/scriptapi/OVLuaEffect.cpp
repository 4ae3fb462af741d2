#include "scriptapi/OVLuaEffect.h"

void OVLuaEffect::RegisterLua(lua_State*) {
    // Globals, in the script API's order, join here.
}
