#include "scriptapi/OVLuaActorLight.h"

#include "script/OVLuaRegister.h"
#include "script/OVLuaScripteManager.h"

void OVLuaActorLight::RegisterLua() {
    // Globals, in the script API's order, join here.
    RegisterLuaClass();
}

void OVLuaActorLight::RegisterLuaClass() {
    OVLuaRegister::Class(OVLuaScripteManager::Instance().State(), MetatableName, {});
}
