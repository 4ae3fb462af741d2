#pragma once
// One asynchronous HTTP request (GET or HEAD) carried by the shared HTTP client's worker thread.
//
// The caller sets the request up, then sends it with three handlers that run on the worker
// thread: the answer (status code and content length of the final answer, after redirections),
// each piece of the body as it arrives, and the end of the request, which comes exactly once and
// last. Every answer reaches the answer handler, HTTP errors included; deciding what a status
// means is the caller's business. A handler that returns false stops the request, which then ends
// as canceled.
//
// Only http and https addresses are accepted, also for redirections, so an address from outside
// the client cannot read local files or reach other protocols.
//
// Time-outs: the request time-out bounds connecting; the read-write time-out bounds the silence
// between two pieces of the body once the answer has come (the request then ends with Timeout).
// Waiting for the answer itself is bounded by the caller, with a registered wait of the client
// (HttpClient::RegisterWait) that aborts the request, as asynchronous requests of the class
// library leave it to the caller.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/net/HttpStatus.h"

namespace engine {

class HttpClient;
struct HttpClientAccess;

struct HttpResponse {
    int statusCode = 0;
    // The answer's Content-Length; -1 when the answer gives none (or is chunked).
    std::int64_t contentLength = -1;
};

struct HttpResult {
    WebExceptionStatus status = WebExceptionStatus::Success;
    // What went wrong, in words (empty on success).
    std::string message;
    // Whether the answer handler was called, and with what.
    bool responseReceived = false;
    HttpResponse response;
    // Body bytes handed to the data handler.
    std::int64_t bodyBytes = 0;
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    enum class Method { Get, Head };

    using ResponseHandler = std::function<bool(const HttpResponse&)>;
    using DataHandler = std::function<bool(std::span<const std::uint8_t>)>;
    using CompleteHandler = std::function<void(const HttpResult&)>;

    // A request for the address, or null with the reason in `error` when the address is not a
    // well-formed http or https address.
    static std::shared_ptr<HttpRequest> Create(const std::string& url, std::string* error = nullptr);

    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& Url() const { return m_Url; }

    // Set-up; only before Send.
    void SetMethod(Method method) { m_Method = method; }
    void SetTimeout(int milliseconds) { m_TimeoutMs = milliseconds; }
    void SetReadWriteTimeout(int milliseconds) { m_ReadWriteTimeoutMs = milliseconds; }
    // Asks for the bytes from `offset` to the end ("Range: bytes=offset-").
    void AddRange(std::int64_t offset) { m_RangeFrom = offset; }
    // The most body bytes handed over in one piece.
    void SetReadBufferSize(std::size_t bytes) { m_ReadBufferSize = bytes; }

    // Hands the request to the worker thread. False when it was sent before or the client is
    // shutting down (no handler is then called).
    bool Send(ResponseHandler onResponse, DataHandler onData, CompleteHandler onComplete);

    // Ends the request as canceled unless it has ended already. Any thread, any number of times;
    // the end handler may already be running or have run.
    void Abort();
    bool IsAborted() const { return m_Aborted.load(); }

private:
    friend class HttpClient;
    friend struct HttpClientAccess;
    explicit HttpRequest(std::string url) : m_Url(std::move(url)) {}

    const std::string m_Url;
    Method m_Method = Method::Get;
    int m_TimeoutMs = 0;
    int m_ReadWriteTimeoutMs = 0;
    std::int64_t m_RangeFrom = -1;
    std::size_t m_ReadBufferSize = 0;

    ResponseHandler m_OnResponse;
    DataHandler m_OnData;
    CompleteHandler m_OnComplete;

    std::atomic<bool> m_Sent{false};
    std::atomic<bool> m_Aborted{false};

    // Worker-thread state of the transfer.
    void* m_Easy = nullptr;
    char m_ErrorBuffer[256] = {};
    int m_BlockCode = 0;
    std::int64_t m_BlockLength = -1;
    bool m_BlockChunked = false;
    bool m_BlockLocation = false;
    bool m_StoppedByHandler = false;
    bool m_Ended = false;
    std::int64_t m_LastDataMs = 0;
    HttpResult m_Result;
};

}  // namespace engine
