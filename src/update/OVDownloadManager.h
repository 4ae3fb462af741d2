#pragma once
// The client's one queue of HTTP work: size queries, resumable file downloads, photo downloads
// (written under a temporary name and moved into place when whole) and speed tests of content
// servers.
//
// Tasks run strictly one at a time in the order they were queued: only the head of the queue is
// ever active. The network work runs on the HTTP client's worker thread; the requester hears the
// outcome only through its callback, which `Update` calls on the main thread in a frame after the
// task ended. Task ids are 1, 2, 3 ... and never repeat within the process.
//
// Threads: the queue, the start of tasks and the hand-over belong to the main thread. Worker
// completions touch only their own task and the shared counters, all atomic. A task's end is one
// compare-and-set, and its file is written, flushed and closed under the task's own lock; the
// task's state leaves Downloading only once its file is closed, so a requester never sees a
// finished task whose file is still open.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/net/HttpRequest.h"

struct OVDownloadCompletions;

class OVDownloadManager {
public:
    enum class TaskType : int { QuerySize = 0, Download = 1, DownloadPhoto = 2, SpeedTest = 3 };
    enum class TaskState : int { WaitForStart = 0, Downloading = 1, Finish = 2, Error = 3 };

    using DownloadCallback = engine::Delegate<void(bool success, int taskid)>;
    using QueryCallback = engine::Delegate<void(std::int64_t size, bool success)>;
    using TestSpeedCallback = engine::Delegate<void(int delay, bool success)>;

    static constexpr const char* TEMP_PHOTO_SUFFIX = ".tp";
    static constexpr int BUFFER_SIZE = 1024;  // body bytes per read from the response stream
    // Bytes the HTTP client may receive from the socket in one go and hand over as one piece. Each
    // piece is written and flushed to the file before the next is received, so a download stopped
    // at any moment leaves a file as long as the bytes received, whatever this size.
    static constexpr int RECEIVE_BUFFER_SIZE = 512 * 1024;
    static constexpr int DefaultTimeout = 5000;           // ms to the answer of a query or download
    static constexpr int SpeedTestTimeout = 2000;         // ms to the answer of a speed test
    static constexpr int DefaultDownloadTimeout = 60000;  // ms without body data
    static constexpr int DownloadSpeedCheckTime = 1000;   // ms per speed window

    // Milliseconds of a monotonic clock; replaced by tests. Called from worker threads too.
    using MillisecondClock = std::function<std::int64_t()>;

    // The counters the manager shares with the network threads.
    struct SharedCounters {
        std::atomic<std::int64_t> m_LastDownloadingReadTime{0};
        std::atomic<std::int64_t> m_LastSpeedTestRecordTime{0};
        std::atomic<std::int64_t> m_curDownloadingSizeSinceLastCheck{0};
    };

    class RequestTask {
    public:
        RequestTask(TaskType type, std::string url, std::string filePath, int taskId,
                    std::shared_ptr<SharedCounters> counters, MillisecondClock clock);
        ~RequestTask();
        RequestTask(const RequestTask&) = delete;
        RequestTask& operator=(const RequestTask&) = delete;

        TaskState state() const;
        TaskType type() const { return m_Type; }
        int TaskId() const { return taskId; }
        const std::string& Url() const { return url; }
        const std::string& FilePath() const { return filePath; }

        // Ends a running download once: closes its file, sets Finish or Error, deletes the file
        // on failure when `delfile` is set, and lets go of the request. Any thread.
        void FinishDownload(bool success, bool delfile);
        // Writes and flushes one piece of the body (opening the file with the first piece).
        // False when the task no longer runs or the file cannot be written. Network thread.
        bool AppendBytesToFile(const std::uint8_t* bytes, std::size_t count);
        // Aborts the request and drops the answer wait, whichever exist.
        void CloseTask();

        void StartDownload();
        void FinishQuerySize(bool success, std::int64_t size);
        void FinishSpeedTest(bool success, int delay);
        // Body bytes written over the answered length (0 when the length is unknown).
        float QueryPercent() const;

    private:
        friend class OVDownloadManager;
        friend struct OVDownloadCompletions;
        bool Claim();
        void Publish(TaskState state);
        std::int64_t Now() const { return m_Clock(); }

        std::shared_ptr<engine::HttpRequest> request;
        engine::HttpResponse response;
        TaskType m_Type = TaskType::Download;
        std::string url;
        std::string filePath;
        DownloadCallback callback;
        QueryCallback queryCallback;
        TestSpeedCallback testSpeedCallback;
        std::atomic<std::int64_t> fileSize{0};
        std::atomic<std::int64_t> DownloadedLength{0};
        std::atomic<int> speedTestDelay{0};
        bool bContinue = false;
        std::atomic<std::uint64_t> waitHandle{0};
        std::atomic<int> m_State{0};
        std::atomic<bool> bBeginDownloadRead{false};
        int taskId = 0;

        // Whether the request asked for a byte range (the target existed and was continued).
        bool m_RangeSent = false;
        // Worker side of the running answer.
        std::int64_t m_AnswerLength = -1;
        std::int64_t m_AnswerBytes = 0;

        std::mutex m_Lock;  // the file and its open/closed flags
        std::FILE* m_fs = nullptr;
        bool m_FileOpened = false;

        std::shared_ptr<SharedCounters> m_Counters;
        MillisecondClock m_Clock;
    };

    static OVDownloadManager& Instance();
    ~OVDownloadManager();
    OVDownloadManager(const OVDownloadManager&) = delete;
    OVDownloadManager& operator=(const OVDownloadManager&) = delete;

    int AddDownloadFile(const std::string& url, const std::string& filePath, bool bContinue, DownloadCallback callback);
    int AddDownloadPhoto(const std::string& url, const std::string& filePath);
    void QueryFileSize(const std::string& url, QueryCallback callback);
    void TestUrlSpeed(const std::string& url, TestSpeedCallback callback);

    // Serves the head task: hands a finished one over, checks a running download for silence and
    // its speed window, or starts a waiting one. Main thread, once per frame.
    void Update();
    // A started task with that id has its request aborted (a Download among them fails at once,
    // its file kept); one that has not started is taken out of the queue without a callback.
    void StopTask(int taskId);

    std::int64_t GetDownloadedSize() const;
    std::int64_t GetTaskDownloadLength(int taskId) const;
    float GetDownloadSpeed() const;

    // Tasks still queued (for tests and diagnostics).
    std::size_t TaskCount() const { return m_ListTasks.size(); }

    // Replaces the clock; only while no task runs.
    void SetMillisecondClock(MillisecondClock clock);

    // Never called or registered by the client: the answer wait's own handler does the work.
    void ReadTimeoutCallback(RequestTask& task, bool timedOut);

private:
    OVDownloadManager();

    std::shared_ptr<RequestTask> NewTask(TaskType type, const std::string& url, const std::string& filePath);
    void StartTask(const std::shared_ptr<RequestTask>& task);
    void StartQuerySize(const std::shared_ptr<RequestTask>& task);
    void StartDownloadTask(const std::shared_ptr<RequestTask>& task);
    void StartSpeedTest(const std::shared_ptr<RequestTask>& task);
    void RegisterTimeout(const std::shared_ptr<RequestTask>& task, int milliseconds);
    // A task whose request could not start: its result fields are reset (reset), its end is
    // published as failed and the reason logged under the task kind's name (what).
    static void FailStart(const std::shared_ptr<RequestTask>& task, const char* what, const std::string& error,
                          bool requestMade, const std::function<void()>& reset);
    void HandOver(const std::shared_ptr<RequestTask>& task);

    static std::atomic<int> s_Task_Uid;

    std::list<std::shared_ptr<RequestTask>> m_ListTasks;
    std::int64_t m_lastDownloadSpeedCheckTime = 0;
    std::shared_ptr<SharedCounters> m_Counters;
    MillisecondClock m_Clock;
};
