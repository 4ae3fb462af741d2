#include "scriptapi/OVLuaEffect.h"

void OVLuaEffect::RegisterLua() {
    // Globals, in the script API's order, join here.
}
