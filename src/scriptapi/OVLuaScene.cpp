#include "scriptapi/OVLuaScene.h"

void OVLuaScene::RegisterLua() {
    // Globals, in the script API's order, join here.
}
