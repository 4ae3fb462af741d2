#pragma once
// One FTP store ("STOR") of a local file, carried by a worker thread of its own.
//
// Start checks the address and opens the file on the calling thread, so a transfer that cannot
// begin is known at once; the bytes then go out on the worker. The caller polls IsDone (any
// thread) and reads the result once it is done: the result is published before the done flag.
//
// Only ftp and ftps addresses are accepted, also for anything the server asks, so an address from
// outside the client cannot write local files or reach other protocols. The password is handed to
// the transport only; it never appears in the result or in any message of this class.
//
// The transfer has no time-out of its own beyond the transport's. Abort (or destroying the
// object) ends it soon after, as canceled; the destructor waits for the worker to finish.

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace engine {

struct FtpUploadResult {
    bool success = false;
    // The transport's error code (0 on success) and what went wrong, in words.
    int code = 0;
    std::string message;
    bool canceled = false;
};

class FtpUpload {
public:
    // True when the address is a well-formed ftp or ftps URL with a host and a file name (a path
    // that does not end with "/"); otherwise false with the reason in `error`.
    static bool IsValidAddress(const std::string& url, std::string* error = nullptr);

    // Starts storing the file at `filePath` under `url`, logged in with the user name and
    // password. Null with the reason in `error` when the address is not valid or the file cannot
    // be opened; nothing runs then.
    static std::shared_ptr<FtpUpload> Start(const std::string& url, const std::string& userName,
                                            const std::string& password, const std::string& filePath,
                                            std::string* error = nullptr);
    // The same for a file the caller opened already (for reading, in binary); the transfer reads
    // it from the start. Null (and the file left alone) when the address is not valid or `file`
    // is null.
    static std::shared_ptr<FtpUpload> Start(const std::string& url, const std::string& userName,
                                            const std::string& password, std::shared_ptr<std::FILE> file,
                                            std::string* error = nullptr);

    ~FtpUpload();
    FtpUpload(const FtpUpload&) = delete;
    FtpUpload& operator=(const FtpUpload&) = delete;

    const std::string& Url() const { return m_Url; }

    // The transfer has ended (success, failure or cancellation).
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    // The outcome; meaningful once IsDone is true.
    const FtpUploadResult& Result() const { return m_Result; }

    // Asks the transfer to stop; any thread, any number of times.
    void Abort() { m_Aborted.store(true); }

private:
    FtpUpload() = default;
    void Run(std::string userName, std::string password);
    static int OnProgress(void* user, long long, long long, long long, long long);

    std::string m_Url;
    std::shared_ptr<std::FILE> m_File;  // read by the worker only once started
    long long m_Size = 0;
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_Done{false};
    FtpUploadResult m_Result;  // written by the worker before m_Done
    std::thread m_Worker;
};

}  // namespace engine
