/*
 * One shared instance, built at the first call to Instance.
 */
#include "core/OVDeviceManager.h"

OVDeviceManager& OVDeviceManager::Instance() {
    static OVDeviceManager s_instance;
    return s_instance;
}

void OVDeviceManager::Init() {}
