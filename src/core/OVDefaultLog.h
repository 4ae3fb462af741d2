#pragma once
// A sink that writes each line to the engine's debug console (standard error
// here). The player installs it for error lines, so that whoever runs it learns
// why the boot waits without opening the log file.

#include "core/OVLog.h"

class OVDefaultLog : public OVLog {
public:
    using OVLog::Log;

    OVDefaultLog() = default;
    explicit OVDefaultLog(OVLogLevel minLevel) { SetMinLevel(minLevel); }

    bool Init() override { return true; }
    void Release() override {}
    void Log(const std::string& strLog) override;
};
