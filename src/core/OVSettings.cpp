#include "core/OVSettings.h"

OVSettings& OVSettings::Instance() {
    static OVSettings s_instance;
    return s_instance;
}

void OVSettings::Init() { }
void OVSettings::Update() { }
