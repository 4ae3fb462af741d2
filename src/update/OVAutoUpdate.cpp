#include "update/OVAutoUpdate.h"

OVAutoUpdate& OVAutoUpdate::Instance() {
    static OVAutoUpdate s_instance;
    return s_instance;
}

bool OVAutoUpdate::CheckUpdated() { return false; }
bool OVAutoUpdate::IsPatchDownloaded() { return false; }
void OVAutoUpdate::SdkLogEvent(const std::string& eventName) { (void)eventName; }
