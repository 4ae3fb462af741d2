#pragma once
// The queue of log files waiting to be sent to the log server. The file sink adds files; the
// main loop's step works the queue off, one FTP store per file on a worker thread, and tells the
// scripts ("UIManager.onUploadLogSuccess") of every transfer that has ended.
//
// The server address, user name and password are the ones the scripts set, or the build's
// defaults for any the scripts left empty. The password is never written to a log.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
class FtpUpload;
}

class OVUploadManager {
public:
    class UploadTask {
    public:
        enum class UploadState : std::int32_t { Wait = 0, Uploading = 1, Done = 2 };

        // The build's defaults (build settings OV_UPLOAD_FTP_HOST, OV_UPLOAD_FTP_USER and
        // OV_UPLOAD_FTP_PASSWORD; empty unless the build sets them).
        static const char* const mFTPHost;
        static const char* const mFTPUserName;
        static const char* const mFTPPassword;

        std::string FilePath;
        UploadState m_State = UploadState::Wait;

        bool IsDone() const { return m_State == UploadState::Done; }
        // Starts the transfer when the task is waiting, as the manager's step does. Main thread.
        void Update();

        // The file, opened when it was queued: the log sink may delete an old log file right
        // after queueing it (its three-file rule), and the open file still reads in full.
        std::shared_ptr<std::FILE> m_File;
        // The transfer once started (null while waiting, or when it could not be started).
        std::shared_ptr<engine::FtpUpload> m_Transfer;
    };

    static OVUploadManager& Instance();

    // Set by the scripts; empty means the build's default. They apply to transfers started
    // afterwards. Main thread.
    std::string PlatformFTPHost;
    std::string PlatformFTPUserName;
    std::string PlatformFTPPassword;

    // Queues the file at this full path, in state Wait. Any thread (the file sink calls it from
    // inside a log call).
    void AddFile(const std::string& file);
    // The main-loop step: removes ended tasks, starts waiting ones and reports the transfers that
    // have ended since the last step. Main thread.
    void Update();

    // A copy of the queue, in the order the files were added.
    std::vector<UploadTask> GetTasks() const;

    // The full address of a file: the server address followed by the file's name without its
    // folders.
    static std::string FileAddress(const std::string& host, const std::string& filePath);

    // Replaces the build's defaults in this process, for tests that point them at a test server.
    void SetDefaultsForTests(std::string host, std::string userName, std::string password);

private:
    friend class UploadTask;
    OVUploadManager();

    struct Login {
        std::string address;
        std::string userName;
        std::string password;
    };
    Login LoginFor(const std::string& filePath) const;
    void SetState(UploadTask& task, UploadTask::UploadState state);

    std::string m_DefaultHost;
    std::string m_DefaultUserName;
    std::string m_DefaultPassword;

    // AddFile runs on whatever thread asked for the upload, inside the log manager's lock; the
    // lock is therefore only ever held for the list itself, never around a log call or a call
    // into the scripts.
    mutable std::mutex m_Lock;
    std::vector<std::shared_ptr<UploadTask>> m_Tasks;
};
