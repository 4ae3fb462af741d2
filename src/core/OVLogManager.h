#pragma once
// The client's one entry point for diagnostics. Every message goes to each
// installed sink in the order they were added; the fan-out, changes of the
// sink list and upload requests share one lock, so lines from different
// threads are written whole and never interleave.

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/OVLog.h"
#include "engine/text/Format.h"

class OVUILog;

class OVLogManager {
public:
    static OVLogManager& Instance();

    // Creates the file sink and installs it only when it opened a file;
    // answers whether it did.
    bool Init();
    // Installs the on-screen sink once; later calls do nothing.
    void InitUILog();
    // Asks every sink to hand its log file(s) to the upload queue.
    void UploadLog(bool all);
    // Releases every sink and empties the list (the on-screen sink included).
    void Release();

    // Accepts only argument lists whose every value makes a format argument.
    template <class... A>
    using FormatArgs = std::enable_if_t<(std::is_constructible_v<engine::FormatArg, A> && ...)>;

    // Log calls. Without arguments the text is written unchanged (braces and
    // all); with arguments it is composite-formatted. A log call never throws.
    template <class... A, class = FormatArgs<A...>>
    void LogInfo(std::string_view strFormat, A&&... args) {
        LogWith(OVLog::OVLogLevel::Info, strFormat, std::forward<A>(args)...);
    }
    template <class... A, class = FormatArgs<A...>>
    void LogWarn(std::string_view strFormat, A&&... args) {
        LogWith(OVLog::OVLogLevel::Warning, strFormat, std::forward<A>(args)...);
    }
    template <class... A, class = FormatArgs<A...>>
    void LogError(std::string_view strFormat, A&&... args) {
        LogWith(OVLog::OVLogLevel::Error, strFormat, std::forward<A>(args)...);
    }

    void LogInfo(std::string_view strFormat, std::span<const engine::FormatArg> args);
    void LogWarn(std::string_view strFormat, std::span<const engine::FormatArg> args);
    void LogError(std::string_view strFormat, std::span<const engine::FormatArg> args);

    void Log(OVLog::OVLogLevel level, std::string_view strFormat, std::span<const engine::FormatArg> args);

    // The on-screen sink once installed, else null.
    std::shared_ptr<OVUILog> GetUILog() const;
    std::size_t LogCount() const;

private:
    OVLogManager() = default;

    template <class... A>
    void LogWith(OVLog::OVLogLevel level, std::string_view strFormat, A&&... args) {
        if constexpr (sizeof...(A) == 0) {
            Log(level, strFormat, {});
        } else {
            const engine::FormatArg list[] = {engine::FormatArg(std::forward<A>(args))...};
            Log(level, strFormat, std::span<const engine::FormatArg>(list));
        }
    }

    mutable std::mutex m_Lock;
    std::vector<std::shared_ptr<OVLog>> m_Logs;
    std::shared_ptr<OVUILog> uilog;
};
