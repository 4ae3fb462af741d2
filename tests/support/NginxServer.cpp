/*
 * Runs nginx as a child process on a configuration generated into a temporary prefix, so tests can
 * fetch files over real HTTP. Start makes up to five attempts. Each one stops the process of the
 * attempt before, asks the kernel for a port, writes the configuration, spawns nginx and waits for
 * the port to accept.
 */
#include "tests/support/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace ovtest {

// Binds to port 0 so that the kernel assigns a port, reads the number back and closes the socket.
// Nothing reserves the port after the close. 0 means failure.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        socklen_t len = sizeof(addr);
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

bool LoopbackAccepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

NginxServer::NginxServer(std::string docRoot) : m_DocRoot(std::move(docRoot)) {}

NginxServer::~NginxServer() { Stop(); }

std::string NginxServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_Port) + "/" + path;
}

std::string NginxServer::ErrorLog() const { return m_Prefix.ReadFile("error.log"); }

bool NginxServer::Start(std::string* error) {
    // The free port can be taken between asking and binding; try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (StartOnce(error)) return true;
    }
    return false;
}

bool NginxServer::StartOnce(std::string* error) {
    // Ends the process of an earlier attempt before m_Pid is overwritten, which also makes a
    // second Start a restart.
    Stop();
    m_Port = FreeLoopbackPort();
    if (m_Port == 0) {
        if (error) *error = "no free port";
        return false;
    }
    const std::string p = m_Prefix.Path();
    // All but the last are temp paths named in the configuration below, which keep nginx's buffer
    // files under the prefix instead of its built-in folders.
    for (const char* dir : {"body", "proxy", "fastcgi", "uwsgi", "scgi", "logs"}) m_Prefix.MakeDir(dir);
    std::ostringstream conf;
    // With daemon and master_process off, nginx stays one foreground process, so the spawned pid
    // is the server itself and no worker processes outlive it. The alias replaces the location
    // prefix: /norange/a.bin serves a.bin from the served folder.
    conf << "daemon off;\n"
         << "master_process off;\n"
         << "worker_processes 1;\n"
         << "pid " << p << "/nginx.pid;\n"
         << "error_log " << p << "/error.log warn;\n"
         << "events { worker_connections 256; }\n"
         << "http {\n"
         << "  access_log " << p << "/access.log;\n"
         << "  client_body_temp_path " << p << "/body;\n"
         << "  proxy_temp_path " << p << "/proxy;\n"
         << "  fastcgi_temp_path " << p << "/fastcgi;\n"
         << "  uwsgi_temp_path " << p << "/uwsgi;\n"
         << "  scgi_temp_path " << p << "/scgi;\n"
         << "  default_type application/octet-stream;\n"
         << "  sendfile on;\n"
         << "  keepalive_timeout 30;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << m_Port << ";\n"
         << "    root " << m_DocRoot << ";\n"
         << "    location /norange/ { alias " << m_DocRoot << "/; max_ranges 0; }\n"
         << "  }\n"
         << "}\n";
    m_Prefix.WriteFile("nginx.conf", conf.str());

    const std::string prefixArg = p + "/";
    const std::string confArg = p + "/nginx.conf";
    const std::string errArg = p + "/error.log";
    // -e names the error log used before the configuration is read, so a configuration error also
    // lands in the file that ErrorLog returns.
    std::vector<std::string> args = {"/usr/sbin/nginx", "-p", prefixArg, "-c", confArg, "-e", errArg};
    m_Pid = SpawnProcess(args);
    if (m_Pid < 0) {
        if (error) *error = "cannot run /usr/sbin/nginx";
        return false;
    }
    // An empty text means the port accepts; any other is the reason for the failure.
    const std::string why = WaitUntilAccepting(m_Pid, m_Port, std::chrono::seconds(10));
    if (why.empty()) return true;
    if (error) *error = "nginx " + why + ": " + ErrorLog();
    return false;
}

void NginxServer::Stop() { StopProcess(m_Pid); }

}  // namespace ovtest
