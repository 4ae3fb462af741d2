// The launcher transport over a named pipe of the local machine (Windows).
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "platform/LpcProxy.h"

namespace JLPC {

namespace {

// Milliseconds left before the deadline, rounded up (0 once it has passed).
DWORD RemainingMs(Deadline deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<DWORD>(std::min<long long>(ms, 0x7FFFFFFF));
}

// The endpoint is made of ASCII characters only (a checked appId and digits).
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class Event {
public:
    Event() : m_Handle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (m_Handle != nullptr) ::CloseHandle(m_Handle);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE Get() const { return m_Handle; }

private:
    HANDLE m_Handle;
};

class PipeConnection final : public LpcProxy {
public:
    PipeConnection(HANDLE pipe, Deadline deadline) : m_Pipe(pipe), m_Deadline(deadline) {}
    ~PipeConnection() override { ::CloseHandle(m_Pipe); }
    PipeConnection(const PipeConnection&) = delete;
    PipeConnection& operator=(const PipeConnection&) = delete;

    bool Write(std::span<const std::uint8_t> bytes) override {
        if (bytes.size() > 0xFFFFFFFFu) return false;
        DWORD done = 0;
        // One WriteFile: in message mode the PDU travels as one message.
        if (!Transfer(false, const_cast<std::uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()), done)) {
            return false;
        }
        return done == bytes.size();
    }

    bool Read(std::span<std::uint8_t> into) override {
        std::size_t filled = 0;
        while (filled < into.size()) {
            DWORD done = 0;
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size() - filled, 0xFFFFFFFFu));
            // A message longer than the buffer leaves the rest for the next read (more data).
            if (!Transfer(true, into.data() + filled, want, done)) return false;
            filled += done;
            if (done == 0 && RemainingMs(m_Deadline) == 0) return false;
        }
        return true;
    }

private:
    // One overlapped read or write, waited for until the deadline and cancelled after it.
    bool Transfer(bool read, std::uint8_t* data, DWORD size, DWORD& done) {
        Event event;
        if (event.Get() == nullptr) return false;
        OVERLAPPED ov{};
        ov.hEvent = event.Get();
        const BOOL ok =
            read ? ::ReadFile(m_Pipe, data, size, nullptr, &ov) : ::WriteFile(m_Pipe, data, size, nullptr, &ov);
        DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
        if (!ok && error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) return false;
        if (error == ERROR_IO_PENDING) {
            const DWORD wait = ::WaitForSingleObject(event.Get(), RemainingMs(m_Deadline));
            if (wait != WAIT_OBJECT_0) {
                // The deadline: cancel, and wait for the cancelled operation so that nothing
                // writes into `ov` or `data` once this returns.
                ::CancelIoEx(m_Pipe, &ov);
                DWORD ignored = 0;
                ::GetOverlappedResult(m_Pipe, &ov, &ignored, TRUE);
                return false;
            }
        }
        // More data: the message goes on beyond this buffer; `done` bytes of it arrived.
        if (!::GetOverlappedResult(m_Pipe, &ov, &done, TRUE)) return ::GetLastError() == ERROR_MORE_DATA;
        return true;
    }

    HANDLE m_Pipe;
    Deadline m_Deadline;
};

}  // namespace

std::optional<std::string> LpcProxy::Endpoint(std::string_view appId, std::uint32_t pid) {
    if (!IsValidAppId(appId)) return std::nullopt;
    std::string name = "\\\\.\\pipe\\lc_serv_";
    name += appId;
    name += '_';
    name += std::to_string(pid);
    return name;
}

bool LpcProxy::Probe(const std::string& endpoint, Deadline) {
    // Open for reading, shared with nobody, existing pipes only; closed again at once.
    const HANDLE pipe =
        ::CreateFileW(Widen(endpoint).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(pipe);
    return true;
}

std::unique_ptr<LpcProxy> LpcProxy::Open(const std::string& endpoint, Deadline deadline, const LpcOptions&) {
    const std::wstring name = Widen(endpoint);
    for (;;) {
        // The launcher may identify us but not act as us.
        const HANDLE pipe =
            ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            DWORD mode = PIPE_READMODE_MESSAGE;
            if (!::SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) {
                ::CloseHandle(pipe);
                return nullptr;
            }
            return std::make_unique<PipeConnection>(pipe, deadline);
        }
        // Every instance busy: wait for one until the deadline.
        if (::GetLastError() != ERROR_PIPE_BUSY) return nullptr;
        const DWORD ms = RemainingMs(deadline);
        if (ms == 0 || !::WaitNamedPipeW(name.c_str(), ms)) return nullptr;
    }
}

std::uint32_t LpcProxy::CurrentProcessId() { return static_cast<std::uint32_t>(::GetCurrentProcessId()); }

}  // namespace JLPC

#endif  // _WIN32
