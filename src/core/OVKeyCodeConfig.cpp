#include "core/OVKeyCodeConfig.h"

OVKeyCodeConfig& OVKeyCodeConfig::Instance() {
    static OVKeyCodeConfig s_instance;
    return s_instance;
}

void OVKeyCodeConfig::Init() { }
