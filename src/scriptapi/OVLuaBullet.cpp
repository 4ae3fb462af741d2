#include "scriptapi/OVLuaBullet.h"

#include "script/OVLuaRegister.h"
#include "script/OVLuaScripteManager.h"

void OVLuaBullet::RegisterLua() {
    // Globals, in the script API's order, join here.
    RegisterLuaClass();
}

void OVLuaBullet::RegisterLuaClass() {
    OVLuaRegister::Class(OVLuaScripteManager::Instance().State(), MetatableName, {});
}
