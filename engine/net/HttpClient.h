#pragma once
// The worker that carries every HttpRequest: one thread running a libcurl multi handle, so
// requests run side by side without a thread each and idle connections are reused. Handlers of
// requests and expired waits all run on that thread, one at a time.
//
// The client lives for the process (function-local static); its destructor ends the worker and
// drops whatever is still running without calling handlers, so nothing runs into objects that
// static destruction has already taken down.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class HttpRequest;

class HttpClient {
public:
    static HttpClient& Instance();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    using WaitId = std::uint64_t;

    // Calls `onTimeout` on the worker thread once `milliseconds` have passed, unless the wait is
    // unregistered first. Ids are positive and never repeat.
    WaitId RegisterWait(int milliseconds, std::function<void()> onTimeout);
    // True when the wait was still pending (its callback will not run); false when it has
    // expired already or never existed.
    bool UnregisterWait(WaitId id);

    // Requests handed over and not ended yet (for tests and diagnostics).
    std::size_t ActiveCount() const;

private:
    friend class HttpRequest;
    HttpClient();

    bool Submit(std::shared_ptr<HttpRequest> request);
    void RequestAbort(std::shared_ptr<HttpRequest> request);
    void Wake();
    void Run();
    void StartTransfer(const std::shared_ptr<HttpRequest>& request);
    void EndTransfer(const std::shared_ptr<HttpRequest>& request, int curlCode);
    void EndWithStatus(const std::shared_ptr<HttpRequest>& request, int status, const std::string& message);
    void Complete(const std::shared_ptr<HttpRequest>& request);
    int FireDueWaits();

    void* m_Multi = nullptr;
    std::thread m_Thread;

    mutable std::mutex m_Lock;
    bool m_Stop = false;
    std::vector<std::shared_ptr<HttpRequest>> m_Incoming;
    std::vector<std::shared_ptr<HttpRequest>> m_Aborts;
    struct Wait {
        std::int64_t deadline;
        std::function<void()> onTimeout;
    };
    std::map<WaitId, Wait> m_Waits;
    WaitId m_NextWait = 0;
    std::size_t m_ActiveCount = 0;

    // Worker thread only.
    std::map<void*, std::shared_ptr<HttpRequest>> m_Active;
};

}  // namespace engine
