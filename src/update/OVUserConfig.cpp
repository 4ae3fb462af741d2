#include "update/OVUserConfig.h"

OVUserConfig& OVUserConfig::Instance() {
    static OVUserConfig s_instance;
    return s_instance;
}

bool OVUserConfig::IsTestServer() { return false; }
