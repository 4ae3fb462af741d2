#include "ui/OVUIManager.h"

OVUIManager& OVUIManager::Instance() {
    static OVUIManager s_instance;
    return s_instance;
}

void OVUIManager::PreInit() { }
void OVUIManager::Init() { }
void OVUIManager::Update() { }
void OVUIManager::LateUpdate() { }
void OVUIManager::BeginEventSystem() { }
void OVUIManager::InitAllUIDlgs() { }
void OVUIManager::ReleaseUIDlg() { }
void OVUIManager::OnSceneLoaded() { }
