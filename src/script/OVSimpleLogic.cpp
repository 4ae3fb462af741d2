#include "script/OVSimpleLogic.h"

OVSimpleLogic& OVSimpleLogic::Instance() {
    static OVSimpleLogic s_instance;
    return s_instance;
}

void OVSimpleLogic::Init() {}
