#pragma once
// An in-process HTTP server on 127.0.0.1 at a free port that misbehaves on purpose. Each route's
// handler gets the parsed request and the raw connection and writes whatever bytes it likes (a
// late answer, none at all, an answer without a length, a body cut short), so a test controls the
// transport byte for byte. Every connection is closed after its one request.
//
// A handler that must never answer waits in Hold(), which returns once the test calls Release()
// or the server stops, so the server always shuts down.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ovtest {

class HttpFaultServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;  // names in lower case
    };

    class Connection {
    public:
        explicit Connection(int fd) : m_Fd(fd) {}
        // Writes all bytes; false once the peer has gone.
        bool Send(std::string_view bytes);
        // A whole answer: status line, Content-Length, "Connection: close", the extra header lines
        // ("Name: value\r\n" each) and the body (left out for HEAD requests).
        bool Answer(const Request& request, int status, std::string_view body, std::string_view extraHeaders = "");

    private:
        int m_Fd;
    };

    using Handler = std::function<void(const Request&, Connection&)>;

    HttpFaultServer() = default;
    ~HttpFaultServer();
    HttpFaultServer(const HttpFaultServer&) = delete;
    HttpFaultServer& operator=(const HttpFaultServer&) = delete;

    // Exact path match ("/slow"); other paths get 404. Before Start.
    void Route(const std::string& path, Handler handler);

    // Listens on a free port with a thread of its own.
    bool Start();
    void Stop();

    int Port() const { return m_Port; }
    std::string Url(const std::string& path) const;

    // Blocks the calling handler until Release() or Stop().
    void Hold();
    void Release();
    // Requests served so far (handlers entered).
    int Served() const { return m_Served.load(); }

private:
    void AcceptLoop();
    void Serve(int fd);

    std::map<std::string, Handler> m_Routes;
    int m_ListenFd = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Served{0};
    std::thread m_Acceptor;

    std::mutex m_Lock;
    std::condition_variable m_Cv;
    bool m_Released = false;
    std::vector<std::thread> m_Workers;
    std::vector<int> m_Open;  // client sockets not closed yet
};

}  // namespace ovtest
