#include "ui/OVUILanguage.h"

OVUILanguage& OVUILanguage::Instance() {
    static OVUILanguage s_instance;
    return s_instance;
}

void OVUILanguage::PreInit() { }
bool OVUILanguage::GetFinishCheckLanguage() { return true; }
