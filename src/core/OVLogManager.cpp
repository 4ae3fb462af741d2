#include "core/OVLogManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "core/OVFileLog.h"
#include "engine/core/Tick.h"
#include "ui/OVUILog.h"

namespace {

// Set while this thread holds the manager's lock. A log call made from inside
// a sink or an upload request (the native side told of a clock failure, say)
// would otherwise deadlock on the lock or change the list being walked; such a
// nested call is dropped.
thread_local bool t_InsideLogManager = false;

class InsideScope {
public:
    InsideScope() { t_InsideLogManager = true; }
    ~InsideScope() { t_InsideLogManager = false; }
    InsideScope(const InsideScope&) = delete;
    InsideScope& operator=(const InsideScope&) = delete;
};

}  // namespace

OVLogManager& OVLogManager::Instance() {
    static OVLogManager s_instance;
    return s_instance;
}

bool OVLogManager::Init() {
    // The sink opens its file before it is shared; opening may talk to the
    // native side, which must be free to log.
    if (t_InsideLogManager) return false;
    auto sink = std::make_shared<OVFileLog>();
    const bool ok = sink->Init();
    if (ok) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Logs.push_back(std::move(sink));
    }
    return ok;
}

void OVLogManager::InitUILog() {
    if (t_InsideLogManager) return;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (uilog) return;
    uilog = std::make_shared<OVUILog>();
    m_Logs.push_back(uilog);
}

void OVLogManager::UploadLog(bool all) {
    if (t_InsideLogManager) return;
    std::lock_guard<std::mutex> lock(m_Lock);
    InsideScope inside;
    for (auto& sink : m_Logs) {
        try {
            sink->UploadLog(all);
        } catch (...) {
            // An upload request never throws into its caller.
        }
    }
}

void OVLogManager::AddLog(std::shared_ptr<OVLog> sink) {
    if (t_InsideLogManager || !sink) return;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Logs.push_back(std::move(sink));
}

void OVLogManager::Release() {
    if (t_InsideLogManager) return;
    std::lock_guard<std::mutex> lock(m_Lock);
    InsideScope inside;
    if (m_Repeats) {
        std::vector<OVLogRepeatLimiter::Line> open;
        m_Repeats->CollectAll(&open);
        for (const auto& line : open) WriteLocked(line.level, line.message);
    }
    for (auto& sink : m_Logs) {
        try {
            sink->Release();
        } catch (...) {
        }
    }
    m_Logs.clear();
    uilog.reset();
}

void OVLogManager::LogInfo(std::string_view strFormat, std::span<const engine::FormatArg> args) {
    Log(OVLog::OVLogLevel::Info, strFormat, args);
}

void OVLogManager::LogWarn(std::string_view strFormat, std::span<const engine::FormatArg> args) {
    Log(OVLog::OVLogLevel::Warning, strFormat, args);
}

void OVLogManager::LogError(std::string_view strFormat, std::span<const engine::FormatArg> args) {
    Log(OVLog::OVLogLevel::Error, strFormat, args);
}

void OVLogManager::SetRepeatInterval(std::int64_t intervalMs) {
    if (t_InsideLogManager) return;
    std::lock_guard<std::mutex> lock(m_Lock);
    InsideScope inside;
    if (m_Repeats) {
        std::vector<OVLogRepeatLimiter::Line> open;
        m_Repeats->CollectAll(&open);
        for (const auto& line : open) WriteLocked(line.level, line.message);
        m_Repeats.reset();
    }
    if (intervalMs > 0) m_Repeats = std::make_unique<OVLogRepeatLimiter>(intervalMs);
}

void OVLogManager::SetClock(MillisecondClock clock) {
    if (t_InsideLogManager) return;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Clock = std::move(clock);
}

void OVLogManager::FlushRepeats() {
    if (t_InsideLogManager) return;
    std::lock_guard<std::mutex> lock(m_Lock);
    InsideScope inside;
    if (m_Repeats) WriteDueLocked(NowLocked());
}

std::int64_t OVLogManager::NowLocked() const { return m_Clock ? m_Clock() : engine::TickCountMs(); }

void OVLogManager::WriteDueLocked(std::int64_t now) {
    std::vector<OVLogRepeatLimiter::Line> due;
    m_Repeats->CollectDue(now, &due);
    for (const auto& line : due) WriteLocked(line.level, line.message);
}

void OVLogManager::WriteLocked(OVLog::OVLogLevel level, const std::string& message) {
    for (auto& sink : m_Logs) {
        try {
            // The message is finished: without arguments a sink takes it unchanged.
            sink->Log(level, message, {});
        } catch (...) {
            // A log call never throws; the line is lost for this sink only.
        }
    }
}

void OVLogManager::Log(OVLog::OVLogLevel level, std::string_view strFormat, std::span<const engine::FormatArg> args) {
    if (t_InsideLogManager) return;
    std::lock_guard<std::mutex> lock(m_Lock);
    InsideScope inside;
    try {
        // Formatted once for every sink, and so that repeats are known by their text.
        const std::string message = OVLog::FormatMessage(strFormat, args);
        if (m_Repeats) {
            const std::int64_t now = NowLocked();
            WriteDueLocked(now);
            if (!m_Repeats->Admit(level, message, now)) return;
        }
        WriteLocked(level, message);
    } catch (...) {
        // A log call never throws (out of memory, a clock that throws); the line is lost.
    }
}

std::string OVLogManager::DescribeException(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        int status = 0;
        const char* mangled = typeid(ex).name();
        char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string type = status == 0 && demangled ? demangled : mangled;
        std::free(demangled);
        return type + ": " + ex.what();
    } catch (...) {
    }
    return "unknown exception";
}

std::string OVLogManager::ExceptionMessage(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
    }
    return "unknown exception";
}

std::shared_ptr<OVUILog> OVLogManager::GetUILog() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return uilog;
}

std::size_t OVLogManager::LogCount() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Logs.size();
}
