#include "script/OVScriptElapsedTimer.h"

OVScriptElapsedTimer& OVScriptElapsedTimer::Instance() {
    static OVScriptElapsedTimer s_instance;
    return s_instance;
}

void OVScriptElapsedTimer::Start(const std::string&, LuaElapsedSampleType) {}
void OVScriptElapsedTimer::Stop(const std::string&, LuaElapsedSampleType) {}
