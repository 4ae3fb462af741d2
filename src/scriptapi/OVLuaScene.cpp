#include "scriptapi/OVLuaScene.h"

void OVLuaScene::RegisterLua(lua_State*) {
    // Globals, in the script API's order, join here.
}
