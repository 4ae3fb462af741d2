#include "ui/OVUIPocoLog.h"

OVUIPocoLog& OVUIPocoLog::Instance() {
    static OVUIPocoLog s_instance;
    return s_instance;
}

bool OVUIPocoLog::Init() { return false; }
