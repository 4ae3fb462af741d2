#include "scriptapi/OVLuaActor.h"

#include "script/OVLuaRegister.h"
#include "script/OVLuaScripteManager.h"

void OVLuaActor::RegisterLua() {
    // Globals, in the script API's order, join here.
    RegisterLuaClass();
}

void OVLuaActor::RegisterLuaClass() {
    OVLuaRegister::Class(OVLuaScripteManager::Instance().State(), MetatableName, {});
}
