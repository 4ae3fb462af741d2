#include "resources/OVAssetsRecord.h"

OVAssetsRecord& OVAssetsRecord::Instance() {
    static OVAssetsRecord s_instance;
    return s_instance;
}

bool OVAssetsRecord::Init() { return false; }
void OVAssetsRecord::End() { }
