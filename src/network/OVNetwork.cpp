#include "network/OVNetwork.h"

OVNetwork& OVNetwork::Instance() {
    static OVNetwork s_instance;
    return s_instance;
}

void OVNetwork::ProcessMsg() { }
void OVNetwork::CloseSocket() { }
