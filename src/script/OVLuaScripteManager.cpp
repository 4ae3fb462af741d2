#include "script/OVLuaScripteManager.h"

OVLuaScripteManager& OVLuaScripteManager::Instance() {
    static OVLuaScripteManager s_instance;
    return s_instance;
}

void OVLuaScripteManager::Init() {}
void OVLuaScripteManager::Start() {}
void OVLuaScripteManager::Update() {}
void OVLuaScripteManager::OnApplicationQuit() { m_bInit = false; }
