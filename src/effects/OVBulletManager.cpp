#include "effects/OVBulletManager.h"

OVBulletManager& OVBulletManager::Instance() {
    static OVBulletManager s_instance;
    return s_instance;
}

void OVBulletManager::Update() { }
