#pragma once
// The queue of log files waiting to be sent to the log server. The file sink
// adds files; the main loop's step works the queue off.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class OVUploadManager {
public:
    class UploadTask {
    public:
        enum class UploadState : std::int32_t { Wait = 0, Uploading = 1, Done = 2 };

        std::string FilePath;
        UploadState m_State = UploadState::Wait;

        bool IsDone() const { return m_State == UploadState::Done; }
    };

    static OVUploadManager& Instance();

    // Queues the file at this full path, in state Wait.
    void AddFile(const std::string& file);
    // The main-loop step; the transfers are not part of this build yet, so
    // queued files simply wait.
    void Update();

    // A copy of the queue, in the order the files were added.
    std::vector<UploadTask> GetTasks() const;

private:
    OVUploadManager() = default;

    // AddFile is called from inside a log call on whatever thread asked for
    // the upload; the main loop reads the queue.
    mutable std::mutex m_Lock;
    std::vector<UploadTask> m_Tasks;
};
