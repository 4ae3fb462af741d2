/*
 * Stores one local file on an FTP server, with a blocking libcurl transfer on its own thread. Both
 * Start overloads check the address and end in the second one, which measures and rewinds the
 * file, fills the object and launches Run. Run hands its outcome back through m_Result and then
 * m_Done, while m_Aborted carries the stop request the other way, read by libcurl's progress
 * callback. The worker holds a plain pointer to the object, so the destructor has to join it
 * before the members go.
 */
#include "engine/net/FtpUpload.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>
#include <string_view>
#include <utility>

namespace engine {

namespace {

constexpr const char* kProtocols = "ftp,ftps";

// libcurl's global set-up is not promised to be thread-safe everywhere, so concurrent first
// callers wait here until one of them has done it.
void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The lower-case scheme, host and path of a URL, or false when libcurl cannot parse it.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string path;
};

bool ParseUrl(const std::string& url, UrlParts* parts) {
    CURLU* handle = curl_url();
    if (handle == nullptr) return false;
    bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto read = [&](CURLUPart part, std::string* out) {
        char* value = nullptr;
        // libcurl allocates the returned string, so it is copied out and released with curl_free.
        if (curl_url_get(handle, part, &value, 0) != CURLUE_OK) return false;
        *out = value;
        curl_free(value);
        return true;
    };
    ok = ok && read(CURLUPART_SCHEME, &parts->scheme) && read(CURLUPART_HOST, &parts->host) &&
         read(CURLUPART_PATH, &parts->path);
    curl_url_cleanup(handle);
    return ok;
}

}  // namespace

bool FtpUpload::IsValidAddress(const std::string& url, std::string* error) {
    EnsureCurl();
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // The explicit length of 3 keeps the leading NUL in the search set. A NUL would cut the
    // address short at c_str(), and CR or LF ends a command line in FTP.
    if (url.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) {
        return fail("the address holds a control character");
    }
    UrlParts parts;
    if (!ParseUrl(url, &parts)) return fail("the address is not a well-formed URL");
    if (parts.scheme != "ftp" && parts.scheme != "ftps") return fail("the address is not an ftp or ftps address");
    if (parts.host.empty()) return fail("the address names no host");
    // The path "/logs/" is refused and "/logs/a.txt" passes.
    if (parts.path.empty() || parts.path.back() == '/') return fail("the address names no file");
    return true;
}

std::shared_ptr<FtpUpload> FtpUpload::Start(const std::string& url, const std::string& userName,
                                            const std::string& password, const std::string& filePath,
                                            std::string* error) {
    if (!IsValidAddress(url, error)) return nullptr;
    // A shared_ptr runs a custom deleter even for a null pointer, hence the test before fclose.
    std::shared_ptr<std::FILE> file(std::fopen(filePath.c_str(), "rb"), [](std::FILE* f) {
        if (f) std::fclose(f);
    });
    if (!file) {
        if (error) *error = "the file cannot be opened";
        return nullptr;
    }
    return Start(url, userName, password, std::move(file), error);
}

std::shared_ptr<FtpUpload> FtpUpload::Start(const std::string& url, const std::string& userName,
                                            const std::string& password, std::shared_ptr<std::FILE> file,
                                            std::string* error) {
    if (!IsValidAddress(url, error)) return nullptr;
    if (!file) {
        if (error) *error = "the file cannot be opened";
        return nullptr;
    }
    // The size stays -1 when seeking or telling fails, so one test covers both. An empty file
    // gives 0 and is accepted. The rewind matters because the worker reads from the current
    // position.
    long long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        if (error) *error = "the file cannot be read";
        return nullptr;
    }
    std::shared_ptr<FtpUpload> upload(new FtpUpload());
    // Every field the worker reads is set before its thread starts, so none of them needs a lock.
    upload->m_Url = url;
    upload->m_File = std::move(file);
    upload->m_Size = size;
    // The worker owns the file from here on; the object outlives it (the destructor joins).
    upload->m_Worker = std::thread(&FtpUpload::Run, upload.get(), userName, password);
    return upload;
}

// The wait lasts until libcurl next calls OnProgress or the transfer ends by itself; destroying a
// thread that is still joinable would terminate the program.
FtpUpload::~FtpUpload() {
    Abort();
    if (m_Worker.joinable()) m_Worker.join();
}

// A non-zero return makes curl_easy_perform give up with CURLE_ABORTED_BY_CALLBACK, which Run
// reports as canceled.
int FtpUpload::OnProgress(void* user, long long, long long, long long, long long) {
    return static_cast<FtpUpload*>(user)->m_Aborted.load() ? 1 : 0;
}

void FtpUpload::Run(std::string userName, std::string password) {
    std::FILE* file = m_File.get();
    FtpUploadResult result;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        result.code = CURLE_FAILED_INIT;
        result.message = "the transport could not be set up";
    } else {
        curl_easy_setopt(easy, CURLOPT_URL, m_Url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        // With no read function set, libcurl reads this FILE with fread.
        curl_easy_setopt(easy, CURLOPT_READDATA, file);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_Size));
        // An empty login leaves the one written into the address, or the anonymous login.
        if (!userName.empty()) curl_easy_setopt(easy, CURLOPT_USERNAME, userName.c_str());
        if (!password.empty()) curl_easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Progress calls are off by default; without this line OnProgress would not run and Abort
        // would have no effect.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &FtpUpload::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        const CURLcode code = curl_easy_perform(easy);
        result.code = static_cast<int>(code);
        result.success = code == CURLE_OK;
        result.canceled = code == CURLE_ABORTED_BY_CALLBACK;
        if (!result.success) result.message = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
        curl_easy_cleanup(easy);
    }
    // The file reference is dropped and the result stored before the release store, so a caller
    // that sees IsDone true also sees both.
    m_File.reset();
    m_Result = std::move(result);
    m_Done.store(true, std::memory_order_release);
}

}  // namespace engine
