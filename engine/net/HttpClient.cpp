/*
 * Runs HTTP transfers and timed callbacks on a single worker thread around one libcurl multi
 * handle. Other threads only queue work under m_Lock and call Wake; Run takes the queues, starts
 * or aborts transfers, lets libcurl move data, collects finished ones and sleeps until the nearest
 * deadline. libcurl's callbacks feed header lines and body bytes into the request, which calls its
 * handlers on that same thread. Each request ends in Complete, unless the client is destroyed
 * first, in which case its handlers are dropped without being called. m_Active, and the easy
 * handles in it, belong to the worker until it is joined.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Tick.h"
#include "engine/net/HttpRequest.h"

namespace engine {

namespace {

constexpr long kMaxRedirects = 50;  // the class library's automatic-redirection limit
// The longest sleep of the worker when no wait or read-write time-out falls due sooner.
constexpr int kIdlePollMs = 1000;

// The casts matter because tolower is undefined for negative char values, which bytes above 127
// can be.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Codes the transfer follows on to the address in Location; their header block is not the answer.
bool IsFollowedRedirect(int code) {
    return code == 300 || code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Consulted only when neither a handler nor an abort stopped the transfer. An HTTP error code is
// not a transfer error here: a 404 that arrives whole is CURLE_OK, so it maps to Success with
// statusCode 404.
WebExceptionStatus MapCurlCode(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return WebExceptionStatus::Success;
        case CURLE_COULDNT_RESOLVE_HOST:
            return WebExceptionStatus::NameResolutionFailure;
        case CURLE_COULDNT_RESOLVE_PROXY:
            return WebExceptionStatus::ProxyNameResolutionFailure;
        case CURLE_COULDNT_CONNECT:
            return WebExceptionStatus::ConnectFailure;
        case CURLE_OPERATION_TIMEDOUT:
            return WebExceptionStatus::Timeout;
        case CURLE_SEND_ERROR:
            return WebExceptionStatus::SendFailure;
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return WebExceptionStatus::ReceiveFailure;
        case CURLE_GOT_NOTHING:
            return WebExceptionStatus::ConnectionClosed;
        case CURLE_SSL_CONNECT_ERROR:
            return WebExceptionStatus::SecureChannelFailure;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            return WebExceptionStatus::TrustFailure;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return WebExceptionStatus::ServerProtocolViolation;
        case CURLE_TOO_MANY_REDIRECTS:
            return WebExceptionStatus::ProtocolError;
        case CURLE_ABORTED_BY_CALLBACK:
            return WebExceptionStatus::RequestCanceled;
        default:
            return WebExceptionStatus::UnknownError;
    }
}

constexpr const char* kCanceledMessage = "The request was aborted: The request was canceled.";

}  // namespace

// Reaches into a request's transfer state from the curl callbacks.
struct HttpClientAccess {
    static bool Header(HttpRequest& r, std::string_view line);
    static bool Data(HttpRequest& r, const std::uint8_t* data, std::size_t length);
};

namespace {

// Header lines of every answer block, redirections included; the block of the final answer hands
// the answer over when its blank line arrives.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<HttpRequest*>(user);
    const size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // Returning fewer bytes than were offered makes libcurl fail the transfer; this is how a
    // handler's refusal stops it.
    return HttpClientAccess::Header(*request, line) ? length : 0;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<HttpRequest*>(user);
    const size_t length = size * count;
    return HttpClientAccess::Data(*request, reinterpret_cast<const std::uint8_t*>(data), length) ? length : 0;
}

}  // namespace

// Works as a small state machine over header lines: a status line opens a block, named fields fill
// the m_Block values, and the blank line decides whether this block is the final answer. Returns
// false only when the response handler refuses or throws.
bool HttpClientAccess::Header(HttpRequest& r, std::string_view line) {
    if (r.m_Result.responseReceived) return true;  // trailers
    if (line.starts_with("HTTP/")) {
        // Each block starts afresh, so that the length or Location of a redirection does not carry
        // over into the answer that follows it.
        r.m_BlockCode = 0;
        r.m_BlockLength = -1;
        r.m_BlockChunked = false;
        r.m_BlockLocation = false;
        const std::size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view rest = line.substr(space + 1);
            // For "HTTP/1.1 404 Not Found" the rest is "404 Not Found", and parsing stops at the
            // blank with 404. If no number can be read the code stays 0, which never counts as
            // final.
            std::from_chars(rest.data(), rest.data() + rest.size(), r.m_BlockCode);
        }
        return true;
    }
    if (line.empty()) {
        // A 100 is interim and a 302 with a Location is followed, so neither is final; a 302
        // without a Location, a 200 or a 404 is.
        const bool final = r.m_BlockCode >= 200 && !(IsFollowedRedirect(r.m_BlockCode) && r.m_BlockLocation);
        if (!final) return true;
        r.m_Result.responseReceived = true;
        r.m_Result.response.statusCode = r.m_BlockCode;
        // A chunked body's length is not known beforehand, so -1 stands for unknown even if a
        // Content-Length was sent.
        r.m_Result.response.contentLength = r.m_BlockChunked ? -1 : r.m_BlockLength;
        r.m_LastDataMs = TickCountMs();
        bool go = true;
        if (r.m_OnResponse) {
            // An exception must not unwind through libcurl's C frames, so a throwing handler
            // counts as one that asked to stop.
            try {
                go = r.m_OnResponse(r.m_Result.response);
            } catch (...) {
                go = false;
            }
        }
        if (!go) r.m_StoppedByHandler = true;
        return go;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    const std::string_view name = TrimBlanks(line.substr(0, colon));
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (EqualsNoCase(name, "Content-Length")) {
        std::int64_t n = -1;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole value has to be a non-negative number: "120" gives 120, while "120x", "-5" and
        // an empty value give -1, meaning unknown.
        r.m_BlockLength = (ec == std::errc() && end == value.data() + value.size() && n >= 0) ? n : -1;
    } else if (EqualsNoCase(name, "Transfer-Encoding")) {
        std::string lower(value);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("chunked") != std::string::npos) r.m_BlockChunked = true;
    } else if (EqualsNoCase(name, "Location")) {
        r.m_BlockLocation = !value.empty();
    }
    return true;
}

bool HttpClientAccess::Data(HttpRequest& r, const std::uint8_t* data, std::size_t length) {
    if (!r.m_Result.responseReceived) return true;  // body of an answer that was not the final one
    // Each piece of body restarts the read-write time-out that Run checks, so it limits silence
    // and not the total time.
    r.m_LastDataMs = TickCountMs();
    r.m_Result.bodyBytes += static_cast<std::int64_t>(length);
    bool go = true;
    if (r.m_OnData) {
        try {
            go = r.m_OnData(std::span<const std::uint8_t>(data, length));
        } catch (...) {
            go = false;
        }
    }
    if (!go) r.m_StoppedByHandler = true;
    return go;
}

HttpClient& HttpClient::Instance() {
    static HttpClient s_instance;
    return s_instance;
}

// The multi handle has to exist before the thread starts, because Run reads it at once.
HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_Multi = curl_multi_init();
    m_Thread = std::thread([this] { Run(); });
}

// Joining first leaves this thread as the sole user of the multi handle and m_Active, so the rest
// needs no lock. Easy handles are removed and cleaned up before the multi handle they were
// attached to. Clearing the handlers breaks the cycle in which a handler holds the owner of its
// request.
HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stop = true;
    }
    Wake();
    if (m_Thread.joinable()) m_Thread.join();
    for (auto& [easy, request] : m_Active) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_Multi), static_cast<CURL*>(easy));
        curl_easy_cleanup(static_cast<CURL*>(easy));
        request->m_Easy = nullptr;
        request->m_OnResponse = nullptr;
        request->m_OnData = nullptr;
        request->m_OnComplete = nullptr;
    }
    m_Active.clear();
    for (auto& request : m_Incoming) {
        request->m_OnResponse = nullptr;
        request->m_OnData = nullptr;
        request->m_OnComplete = nullptr;
    }
    m_Incoming.clear();
    m_Aborts.clear();
    m_Waits.clear();
    curl_multi_cleanup(static_cast<CURLM*>(m_Multi));
}

bool HttpClient::Submit(std::shared_ptr<HttpRequest> request) {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // After this point nothing would take the request from the queue, so the caller is told
        // that it was not accepted.
        if (m_Stop) return false;
        m_Incoming.push_back(std::move(request));
        // Counted from here and not from the start of the transfer, so ActiveCount includes queued
        // requests; Complete takes the count back.
        ++m_ActiveCount;
    }
    Wake();
    return true;
}

void HttpClient::RequestAbort(std::shared_ptr<HttpRequest> request) {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Stop) return;
        m_Aborts.push_back(std::move(request));
    }
    Wake();
}

// libcurl allows this call from any thread. A wake-up sent while the worker is not polling makes
// its next poll return at once, so queued work does not sit through a sleep.
void HttpClient::Wake() { curl_multi_wakeup(static_cast<CURLM*>(m_Multi)); }

std::size_t HttpClient::ActiveCount() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ActiveCount;
}

HttpClient::WaitId HttpClient::RegisterWait(int milliseconds, std::function<void()> onTimeout) {
    WaitId id;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        id = ++m_NextWait;
        // A negative delay counts as 0, so the wait is due on the worker's next pass.
        m_Waits.emplace(id, Wait{TickCountMs() + std::max(0, milliseconds), std::move(onTimeout)});
    }
    Wake();
    return id;
}

// True means the callback was removed in time and will not run. False means the id is unknown, or
// the worker has already claimed the callback, which may be running or about to run.
bool HttpClient::UnregisterWait(WaitId id) {
    std::function<void()> dropped;  // destroyed outside the lock
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = m_Waits.find(id);
    if (it == m_Waits.end()) return false;
    dropped = std::move(it->second.onTimeout);
    m_Waits.erase(it);
    return true;
}

// Runs the callbacks that are due and returns how long the worker may sleep. With waits left in
// 250 and 4000 ms it returns 250; with none it returns kIdlePollMs. After firing something it
// returns 0, so the loop goes round at once.
int HttpClient::FireDueWaits() {
    std::vector<std::function<void()>> due;
    int next = kIdlePollMs;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const std::int64_t now = TickCountMs();
        for (auto it = m_Waits.begin(); it != m_Waits.end();) {
            if (it->second.deadline <= now) {
                due.push_back(std::move(it->second.onTimeout));
                it = m_Waits.erase(it);
            } else {
                next = static_cast<int>(std::min<std::int64_t>(next, it->second.deadline - now));
                ++it;
            }
        }
    }
    // The lock is released by now, so a callback may register waits or submit requests; with the
    // mutex still held, that would deadlock.
    for (auto& callback : due) {
        try {
            if (callback) callback();
        } catch (...) {
        }
    }
    return due.empty() ? next : 0;
}

void HttpClient::StartTransfer(const std::shared_ptr<HttpRequest>& request) {
    // Covers a request aborted while it was still queued: it ends as canceled without opening a
    // connection.
    if (request->m_Aborted.load()) {
        request->m_Result.status = WebExceptionStatus::RequestCanceled;
        request->m_Result.message = kCanceledMessage;
        Complete(request);
        return;
    }
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        request->m_Result.status = WebExceptionStatus::UnknownError;
        request->m_Result.message = "Cannot create a transfer.";
        Complete(request);
        return;
    }
    request->m_Easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->m_Url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl writes into this buffer during the transfer. It lives in the request, which m_Active
    // keeps alive as long as the handle is in use.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->m_ErrorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    if (request->m_Method == HttpRequest::Method::Head) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    if (request->m_TimeoutMs > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request->m_TimeoutMs));
    if (request->m_RangeFrom >= 0) {
        // An offset of 500 gives "500-", meaning from byte 500 to the end.
        const std::string range = std::to_string(request->m_RangeFrom) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());  // copied by curl
    }
    if (request->m_ReadBufferSize > 0) {
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(request->m_ReadBufferSize));
    }
    request->m_LastDataMs = TickCountMs();
    if (curl_multi_add_handle(static_cast<CURLM*>(m_Multi), easy) != CURLM_OK) {
        // The handle never reached m_Active, so it is cleaned up here; m_Easy is cleared so that
        // nothing later touches the freed handle.
        curl_easy_cleanup(easy);
        request->m_Easy = nullptr;
        request->m_Result.status = WebExceptionStatus::UnknownError;
        request->m_Result.message = "Cannot start the transfer.";
        Complete(request);
        return;
    }
    // This reference keeps the request alive while libcurl holds raw pointers to it as callback
    // data.
    m_Active.emplace(easy, request);
}

void HttpClient::EndTransfer(const std::shared_ptr<HttpRequest>& request, int curlCode) {
    const CURLcode code = static_cast<CURLcode>(curlCode);
    // Tested before the curl code, because a handler's refusal reaches libcurl as a short write
    // and would otherwise be reported as an unknown error.
    if (request->m_StoppedByHandler || request->m_Aborted.load()) {
        request->m_Result.status = WebExceptionStatus::RequestCanceled;
        request->m_Result.message = kCanceledMessage;
    } else if (code == CURLE_OK && !request->m_Result.responseReceived) {
        request->m_Result.status = WebExceptionStatus::ServerProtocolViolation;
        request->m_Result.message = "The server committed a protocol violation.";
    } else {
        request->m_Result.status = MapCurlCode(code);
        if (code != CURLE_OK) {
            request->m_Result.message = request->m_ErrorBuffer[0] ? request->m_ErrorBuffer : curl_easy_strerror(code);
        }
    }
    EndWithStatus(request, static_cast<int>(request->m_Result.status), request->m_Result.message);
}

void HttpClient::EndWithStatus(const std::shared_ptr<HttpRequest>& request, int status, const std::string& message) {
    if (request->m_Easy != nullptr) {
        CURL* easy = static_cast<CURL*>(request->m_Easy);
        // Order matters: the handle leaves the multi handle before it is cleaned up, and m_Easy
        // serves as the map key before it is cleared. The erase drops m_Active's reference, so the
        // caller has to hold one of its own.
        curl_multi_remove_handle(static_cast<CURLM*>(m_Multi), easy);
        curl_easy_cleanup(easy);
        m_Active.erase(request->m_Easy);
        request->m_Easy = nullptr;
    }
    request->m_Result.status = static_cast<WebExceptionStatus>(status);
    request->m_Result.message = message;
    Complete(request);
}

void HttpClient::Complete(const std::shared_ptr<HttpRequest>& request) {
    // Makes a second call harmless, so the completion handler runs once and the count drops once
    // per request.
    if (request->m_Ended) return;
    request->m_Ended = true;
    if (request->m_OnComplete) {
        try {
            request->m_OnComplete(request->m_Result);
        } catch (...) {
        }
    }
    // The handlers usually hold their owner, which holds the request: let go of them.
    request->m_OnResponse = nullptr;
    request->m_OnData = nullptr;
    request->m_OnComplete = nullptr;
    // Taken only after the handlers have run and been released, so neither they nor the
    // destructors they set off run with the lock held.
    std::lock_guard<std::mutex> lock(m_Lock);
    --m_ActiveCount;
}

void HttpClient::Run() {
    CURLM* multi = static_cast<CURLM*>(m_Multi);
    for (;;) {
        std::vector<std::shared_ptr<HttpRequest>> incoming;
        std::vector<std::shared_ptr<HttpRequest>> aborts;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Stopping is checked only here, between passes, so the destructor waits for the
            // current pass and its handlers to finish.
            if (m_Stop) return;
            // Swapping empties the shared queues while holding the lock briefly; requests that
            // handlers submit during this pass go to the next one.
            incoming.swap(m_Incoming);
            aborts.swap(m_Aborts);
        }
        // Starts come before aborts, so a request submitted and aborted within the same pass
        // already has its handle, or has already ended, when its abort is looked at.
        for (auto& request : incoming) StartTransfer(request);
        for (auto& request : aborts) {
            if (request->m_Easy != nullptr && !request->m_Ended) {
                EndWithStatus(request, static_cast<int>(WebExceptionStatus::RequestCanceled), kCanceledMessage);
            }
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = m_Active.find(msg->easy_handle);
            if (it == m_Active.end()) continue;
            // A copy and not a reference, since EndTransfer erases the map entry that holds the
            // original.
            std::shared_ptr<HttpRequest> request = it->second;
            // The result is read out before the call, because libcurl's message is no longer valid
            // once its handle has been removed.
            EndTransfer(request, static_cast<int>(msg->data.result));
        }

        // Silence within the body past the read-write time-out.
        const std::int64_t now = TickCountMs();
        int pollMs = FireDueWaits();
        // Stalled requests are gathered first, because ending one erases it from m_Active and
        // would invalidate the loop's iterator.
        std::vector<std::shared_ptr<HttpRequest>> stalled;
        for (auto& [easy, request] : m_Active) {
            if (request->m_ReadWriteTimeoutMs <= 0 || !request->m_Result.responseReceived) continue;
            // With a time-out of 5000 ms and the last data 4200 ms ago, 800 ms are left, and the
            // poll is shortened to at most that.
            const std::int64_t left = request->m_LastDataMs + request->m_ReadWriteTimeoutMs - now;
            if (left <= 0) {
                stalled.push_back(request);
            } else {
                pollMs = static_cast<int>(std::min<std::int64_t>(pollMs, left));
            }
        }
        for (auto& request : stalled) {
            EndWithStatus(request, static_cast<int>(WebExceptionStatus::Timeout), "The operation has timed out.");
        }
        // Completion handlers have just run, so the next pass starts without sleeping.
        if (!stalled.empty()) pollMs = 0;
        curl_multi_poll(multi, nullptr, 0, std::max(0, pollMs), nullptr);
    }
}

}  // namespace engine
