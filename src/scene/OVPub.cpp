/*
 * One shared instance, created on first use, whose two frame hooks are empty.
 */
#include "scene/OVPub.h"

OVPub& OVPub::Instance() {
    static OVPub s_instance;
    return s_instance;
}

void OVPub::Update() { }
void OVPub::LateUpdate() { }
