/*
 * Accepts loopback connections on one thread and gives each a worker, which reads one request
 * head, looks up its path and lets the handler write raw bytes. m_Lock guards the open sockets,
 * the worker list and the release flag. The routes are read without a lock, so they must be
 * registered before Start. Stop frees held handlers, ends the acceptor, then shuts the sockets
 * down so that blocked workers return and can be joined.
 */
#include "tests/support/HttpFaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace ovtest {

namespace {

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 404:
            return "Not Found";
        case 416:
            return "Requested Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values other than EOF, so the char goes through unsigned
    // char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool HttpFaultServer::Connection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail instead of raising SIGPIPE, which would
        // end the test process. send may take only part of the bytes; the loop goes on with the
        // rest.
        const ssize_t n = ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool HttpFaultServer::Connection::Answer(const Request& request, int status, std::string_view body,
                                         std::string_view extraHeaders) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n";
    head += extraHeaders;
    head += "\r\n";
    if (!Send(head)) return false;
    return request.method == "HEAD" || Send(body);
}

HttpFaultServer::~HttpFaultServer() { Stop(); }

void HttpFaultServer::Route(const std::string& path, Handler handler) { m_Routes[path] = std::move(handler); }

// The slash is added here: pass "slow" to reach the route "/slow".
std::string HttpFaultServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_Port) + "/" + path;
}

bool HttpFaultServer::Start() {
    m_ListenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_ListenFd < 0) return false;
    int yes = 1;
    ::setsockopt(m_ListenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(m_ListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_ListenFd, 64) != 0 ||
        ::getsockname(m_ListenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_ListenFd);
        m_ListenFd = -1;
        return false;
    }
    m_Port = ntohs(addr.sin_port);
    m_Acceptor = std::thread([this] { AcceptLoop(); });
    return true;
}

void HttpFaultServer::Stop() {
    if (!m_Acceptor.joinable()) return;
    m_Stop = true;
    Release();
    // Joined before the workers are collected, so no socket or worker can be added after the swap
    // below.
    m_Acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Wakes a worker blocked in recv or send. The worker closes the descriptor itself.
        for (int fd : m_Open) ::shutdown(fd, SHUT_RDWR);
        // The threads are moved out so that the joins run without m_Lock, which each worker needs
        // to finish Serve.
        workers.swap(m_Workers);
    }
    for (auto& t : workers) t.join();
    ::close(m_ListenFd);
    m_ListenFd = -1;
}

void HttpFaultServer::Hold() {
    std::unique_lock<std::mutex> lock(m_Lock);
    // The flag stays set, so a Release that came before this call counts and later calls return at
    // once.
    m_Cv.wait(lock, [this] { return m_Released; });
}

void HttpFaultServer::Release() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Released = true;
    }
    m_Cv.notify_all();
}

void HttpFaultServer::AcceptLoop() {
    while (!m_Stop.load()) {
        pollfd p{m_ListenFd, POLLIN, 0};
        // The 20 ms timeout bounds how long Stop waits for this loop to notice m_Stop.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(m_ListenFd, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Open.push_back(fd);
        m_Workers.emplace_back([this, fd] { Serve(fd); });
    }
}

void HttpFaultServer::Serve(int fd) {
    std::string data;
    char buffer[4096];
    std::size_t end = std::string::npos;
    // A head that is still unfinished at 65536 bytes, or a peer that closes early, leaves end at
    // npos; the socket is then closed without an answer.
    while ((end = data.find("\r\n\r\n")) == std::string::npos && data.size() < 65536) {
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    if (end != std::string::npos) {
        Request request;
        std::size_t lineEnd = data.find("\r\n");
        const std::string first = data.substr(0, lineEnd);
        const std::size_t s1 = first.find(' ');
        const std::size_t s2 = first.find(' ', s1 + 1);
        request.method = first.substr(0, s1);
        // For "GET /slow HTTP/1.1", s1 is 3 and s2 is 9, so this takes 5 characters from position
        // 4: "/slow". A query string stays part of the path and of the route match.
        request.path = s1 == std::string::npos ? "" : first.substr(s1 + 1, s2 - s1 - 1);
        std::size_t pos = lineEnd + 2;
        while (pos < end) {
            const std::size_t next = data.find("\r\n", pos);
            const std::string line = data.substr(pos, next - pos);
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                // A value of nothing but spaces gives npos here, which erases it whole.
                value.erase(0, value.find_first_not_of(' '));
                request.headers[Lower(line.substr(0, colon))] = value;
            }
            pos = next + 2;
        }
        ++m_Served;
        Connection connection(fd);
        auto route = m_Routes.find(request.path);
        if (route != m_Routes.end()) {
            route->second(request, connection);
        } else {
            connection.Answer(request, 404, "not found");
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Removed and closed under one lock, so Stop can't shut down a descriptor number that has
        // already been reused.
        m_Open.erase(std::remove(m_Open.begin(), m_Open.end(), fd), m_Open.end());
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

}  // namespace ovtest
