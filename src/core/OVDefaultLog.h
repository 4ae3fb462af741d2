#pragma once
// A sink that writes each line to the engine's debug console (standard error
// here). Kept for completeness: the client never installs it.

#include "core/OVLog.h"

class OVDefaultLog : public OVLog {
public:
    using OVLog::Log;

    bool Init() override { return true; }
    void Release() override {}
    void Log(const std::string& strLog) override;
};
