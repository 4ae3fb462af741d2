/*
 * Runs HTTP downloads, size queries and speed tests one at a time from a first-in, first-out list.
 * Adding a task just appends it; Update, which has to be called repeatedly, starts the front task,
 * watches a running download for stalls, and removes an ended task before running its callback.
 * The request's completions arrive on the network thread, write the file and results, and end the
 * task through its atomic state, which Update then sees. Timeout, stop and completion can compete
 * for that ending, so it is claimed first and published last.
 */
#include "update/OVDownloadManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/OVLogManager.h"
#include "engine/core/Tick.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpStatus.h"

namespace fs = std::filesystem;

namespace {

// Internal state between the claim of a task's end and the publication of its outcome; read as
// Downloading from outside.
constexpr int kEnding = 4;
constexpr const char* kSource = "OVDownloadManager";

OVLogManager& Log() { return OVLogManager::Instance(); }

enum class Verdict { Success, Special, Failure };

// Codes below 400 other than 200 are accepted too, which a resumed download needs: the answer to a
// range request is 206, judged Special. 404 or 500 is a Failure.
Verdict Judge(int statusCode) {
    if (statusCode == 200) return Verdict::Success;
    if (statusCode < 400) return Verdict::Special;
    return Verdict::Failure;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::int64_t FileLength(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace

std::atomic<int> OVDownloadManager::s_Task_Uid{0};

// ---------------------------------------------------------------- task

OVDownloadManager::RequestTask::RequestTask(TaskType type, std::string taskUrl, std::string path, int id,
                                            std::shared_ptr<SharedCounters> counters, MillisecondClock clock)
    : m_Type(type),
      url(std::move(taskUrl)),
      filePath(std::move(path)),
      taskId(id),
      m_Counters(std::move(counters)),
      m_Clock(std::move(clock)) {}

// Closes the file of a task dropped before FinishDownload ran. The completion lambdas hold shared
// pointers to the task, so this cannot run while one of them still exists.
OVDownloadManager::RequestTask::~RequestTask() {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_fs != nullptr) std::fclose(m_fs);
}

OVDownloadManager::TaskState OVDownloadManager::RequestTask::state() const {
    const int s = m_State.load();
    return s == kEnding ? TaskState::Downloading : static_cast<TaskState>(s);
}

// Moves Downloading to kEnding in one atomic step, so of several threads trying to end the task
// one gets true and the others leave it alone. A task that has not started or has already ended
// cannot be claimed.
bool OVDownloadManager::RequestTask::Claim() {
    int expected = static_cast<int>(TaskState::Downloading);
    return m_State.compare_exchange_strong(expected, kEnding);
}

// Comes after the results are stored and the file is closed, because Update may hand the task over
// as soon as it reads Finish or Error.
void OVDownloadManager::RequestTask::Publish(TaskState s) { m_State.store(static_cast<int>(s)); }

// Has to run before the request is sent: Claim succeeds from Downloading alone, so a completion
// arriving earlier would be ignored and the task could block the list.
void OVDownloadManager::RequestTask::StartDownload() { m_State.store(static_cast<int>(TaskState::Downloading)); }

// The size is stored between claim and publication, so whoever reads Finish finds it in place. A
// failure stores 0, whatever size was passed.
void OVDownloadManager::RequestTask::FinishQuerySize(bool success, std::int64_t size) {
    if (!Claim()) return;
    fileSize.store(success ? size : 0);
    CloseTask();
    Publish(success ? TaskState::Finish : TaskState::Error);
}

// Keeps the order of FinishQuerySize. A failed test stores a delay of 0, so the delay means
// something only together with the success flag.
void OVDownloadManager::RequestTask::FinishSpeedTest(bool success, int delay) {
    if (!Claim()) return;
    speedTestDelay.store(success ? delay : 0);
    CloseTask();
    Publish(success ? TaskState::Finish : TaskState::Error);
}

// Received bytes over fileSize: 50 of 200 gives 0.25. An unknown or zero size answers 0 and avoids
// the division, which is done in double because a float cannot hold large byte counts exactly.
float OVDownloadManager::RequestTask::QueryPercent() const {
    const std::int64_t size = fileSize.load();
    if (size <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(DownloadedLength.load()) / static_cast<double>(size));
}

// The exchange gives the wait handle to one caller, so it is unregistered once even when Unwait
// runs at the same time on the network thread. A task whose request was never created passes
// through without effect.
void OVDownloadManager::RequestTask::CloseTask() {
    const std::uint64_t wait = waitHandle.exchange(0);
    if (wait != 0) engine::HttpClient::Instance().UnregisterWait(wait);
    if (request) request->Abort();
}

// Checks the state and writes the piece under m_Lock. FinishDownload claims the state before it
// takes the same lock, so a piece being written is completed before the file closes, and a later
// one is refused instead of touching a closed file.
bool OVDownloadManager::RequestTask::AppendBytesToFile(const std::uint8_t* bytes, std::size_t count) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_State.load() != static_cast<int>(TaskState::Downloading)) return false;
    // The file is opened with the first piece, not with the request, so a fresh download that
    // fails before any data leaves an existing target as it was. The flag is set before the
    // attempt: after a failed open, later pieces do not try again.
    if (!m_FileOpened) {
        m_FileOpened = true;
        // Appending continues a partial file; otherwise "wb" empties a file already there. With
        // 600 bytes on disk and bContinue set, the first new byte lands at offset 600.
        const bool append = bContinue && FileExists(filePath);
        if (!append) {
            std::error_code ec;
            const fs::path parent = fs::path(filePath).parent_path();
            if (!parent.empty() && !fs::exists(parent, ec)) fs::create_directories(parent, ec);
        }
        m_fs = std::fopen(filePath.c_str(), append ? "ab" : "wb");
        if (m_fs == nullptr) {
            Log().LogError("OVDownloadManager.AppendBytesToFile, cant create file! File: {0}, Exception: {1}", filePath,
                           std::strerror(errno));
            return false;
        }
        // Pieces are large and flushed one by one anyway: unbuffered, each is one write.
        std::setvbuf(m_fs, nullptr, _IONBF, 0);
    }
    if (m_fs == nullptr) {
        Log().LogError("AppendBytesToFile error! Can not create file or writer. File: {0}", filePath);
        return false;
    }
    if (count > 0) {
        if (std::fwrite(bytes, 1, count, m_fs) != count || std::fflush(m_fs) != 0) {
            Log().LogError("AppendBytesToFile error! Can not write file. File: {0}, Exception: {1}", filePath,
                           std::strerror(errno));
            return false;
        }
    }
    DownloadedLength.fetch_add(static_cast<std::int64_t>(count));
    return true;
}

// Ends a download once: claim, close the file, settle what stays on disk, cancel the request,
// publish. `delfile` matters on failure alone; without it the partial file is left for a later
// resume.
void OVDownloadManager::RequestTask::FinishDownload(bool success, bool delfile) {
    if (!Claim()) return;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_fs != nullptr) {
            const bool flushed = std::fflush(m_fs) == 0;
            const bool closed = std::fclose(m_fs) == 0;
            m_fs = nullptr;
            // A write error can surface as late as the flush or the close, so success is turned
            // into failure here; otherwise an incomplete file would be reported as whole.
            if (success && !(flushed && closed)) {
                Log().LogError("AppendBytesToFile error! Can not write file. File: {0}, Exception: {1}", filePath,
                               std::strerror(errno));
                success = false;
            }
        } else if (success && !m_FileOpened && !(bContinue && FileExists(filePath))) {
            // An empty body still leaves the (empty) file the requester asked for.
            std::error_code ec;
            const fs::path parent = fs::path(filePath).parent_path();
            if (!parent.empty() && !fs::exists(parent, ec)) fs::create_directories(parent, ec);
            if (std::FILE* f = std::fopen(filePath.c_str(), "wb")) {
                std::fclose(f);
            } else {
                Log().LogError("OVDownloadManager.AppendBytesToFile, cant create file! File: {0}, Exception: {1}",
                               filePath, std::strerror(errno));
                success = false;
            }
        }
        m_FileOpened = true;  // no later piece reopens it
        if (!success && delfile && FileExists(filePath)) {
            std::error_code ec;
            fs::remove(filePath, ec);
        }
    }
    // The lock is released by now, so the HTTP client is not called while holding it.
    CloseTask();
    Publish(success ? TaskState::Finish : TaskState::Error);
}

// ---------------------------------------------------------------- completions (network thread)

namespace {

using Task = OVDownloadManager::RequestTask;
using TaskPtr = std::shared_ptr<Task>;

}  // namespace

constexpr const char* kRespSpecial =
    "RespCallback, download file with special http status! url: {0}, File: {1}, HttpStatusCode: {2}";
constexpr const char* kRespError =
    "RespCallback Error! Get Response with http error! Url: {0}, File: {1}, HttpStatusCode: {2}";

// The callbacks given to the HTTP client. Each callback catches all exceptions and turns them into
// a failed end, so nothing is thrown into the network thread and the list can move on.
struct OVDownloadCompletions {
    // The answer has arrived, so the start timeout must no longer abort the request. Unlike
    // CloseTask this leaves the request running, which a download needs for its body; from then on
    // Update watches for stalls.
    static void Unwait(Task& t) {
        const std::uint64_t wait = t.waitHandle.exchange(0);
        if (wait != 0) engine::HttpClient::Instance().UnregisterWait(wait);
    }

    // A special status is logged as information and accepted; a failing one is logged as an
    // error and refused. Each callback keeps its own texts.
    static bool StatusAccepted(const Task& t, int code, const char* specialLine, const char* errorLine) {
        switch (Judge(code)) {
            case Verdict::Success:
                return true;
            case Verdict::Special:
                Log().LogInfo(specialLine, t.url, t.filePath, engine::HttpStatus::CodeName(code));
                return true;
            case Verdict::Failure:
                Log().LogError(errorLine, t.url, t.filePath, engine::HttpStatus::CodeName(code));
                return false;
        }
        return false;
    }

    static void Query(const TaskPtr& t, const engine::HttpResult& r) {
        try {
            Unwait(*t);
            if (!r.responseReceived) {
                Log().LogError("QueryRespCallback Exception raised! Message:{0} Status:{1} Url: {2}, File: {3}",
                               r.message, engine::HttpStatus::StatusName(r.status), t->url, t->filePath);
                t->FinishQuerySize(false, 0);
                return;
            }
            if (!StatusAccepted(*t, r.response.statusCode, kRespSpecial, kRespError)) {
                t->FinishQuerySize(false, 0);
                return;
            }
            t->response = r.response;
            // The size is the content length the answer declares, since a HEAD request brings no
            // body to count.
            t->FinishQuerySize(true, r.response.contentLength);
        } catch (...) {
            t->FinishQuerySize(false, 0);
        }
    }

    static void SpeedTest(const TaskPtr& t, const engine::HttpResult& r) {
        try {
            Unwait(*t);
            if (!r.responseReceived) {
                Log().LogError("SpeedTestCallback Exception raised! Message:{0} Status:{1} Url: {2}, File: {3}",
                               r.message, engine::HttpStatus::StatusName(r.status), t->url, t->filePath);
                t->FinishSpeedTest(false, 0);
                return;
            }
            // Measured from the moment StartSpeedTest stored, so it covers making the request as
            // well as the round trip: started at 5000 and answered at 5120, the delay is 120 ms. A
            // reading of 0 or less ends the test as failed.
            const std::int64_t delay = t->Now() - t->m_Counters->m_LastSpeedTestRecordTime.load();
            if (delay <= 0) {
                Log().LogError("SpeedTestCallback Error! delay:{0} <= 0", delay);
                t->FinishSpeedTest(false, 0);
                return;
            }
            if (!StatusAccepted(*t, r.response.statusCode,
                                "SpeedTestCallback, download file with special http status! url: {0}, File: {1}, "
                                "HttpStatusCode: {2}",
                                "SpeedTestCallback Error! Get Response with http error! Url: {0}, File: {1}, "
                                "HttpStatusCode: {2}")) {
                t->FinishSpeedTest(false, 0);
                return;
            }
            t->response = r.response;
            // The result is an int, so a longer 64-bit delay is capped instead of wrapping to a
            // wrong number.
            t->FinishSpeedTest(true, static_cast<int>(std::min<std::int64_t>(delay, INT32_MAX)));
        } catch (...) {
            t->FinishSpeedTest(false, 0);
        }
    }

    static bool DownloadResponse(const TaskPtr& t, const engine::HttpResponse& response) {
        try {
            Unwait(*t);
            const int code = response.statusCode;
            if (!StatusAccepted(*t, code, kRespSpecial, kRespError)) {
                // A refused resume loses its partial file so the next try starts afresh; a
                // fresh download never touches a file already at its target.
                t->FinishDownload(false, t->m_RangeSent);
                return false;
            }
            // StopTask may have ended the task in the meantime; its body is then no longer wanted.
            if (t->m_State.load() != static_cast<int>(OVDownloadManager::TaskState::Downloading)) return false;
            t->response = response;
            t->m_AnswerLength = response.contentLength;
            t->m_AnswerBytes = 0;
            // The read time is set before bBeginDownloadRead. Update starts its stall check on
            // that flag, and in the reverse order it could compare with a reading left by an
            // earlier download and end this one at once.
            t->m_Counters->m_LastDownloadingReadTime.store(t->Now());
            t->bBeginDownloadRead.store(true);
            return true;
        } catch (...) {
            t->FinishDownload(false, false);
            return false;
        }
    }

    static bool DownloadData(const TaskPtr& t, std::span<const std::uint8_t> piece) {
        try {
            // A failed write ends the task and keeps what is on disk. If the piece was refused
            // because the task had already ended, FinishDownload finds nothing to claim and
            // returns.
            if (!t->AppendBytesToFile(piece.data(), piece.size())) {
                t->FinishDownload(false, false);
                return false;
            }
            t->m_AnswerBytes += static_cast<std::int64_t>(piece.size());
            t->m_Counters->m_LastDownloadingReadTime.store(t->Now());
            t->m_Counters->m_curDownloadingSizeSinceLastCheck.fetch_add(static_cast<std::int64_t>(piece.size()));
            return t->m_State.load() == static_cast<int>(OVDownloadManager::TaskState::Downloading);
        } catch (...) {
            t->FinishDownload(false, false);
            return false;
        }
    }

    static void DownloadComplete(const TaskPtr& t, const engine::HttpResult& r) {
        try {
            Unwait(*t);
            // When a stop or a stall has already ended the task, the aborted request may still
            // complete here; that must not be logged as a new error.
            const bool running = t->m_State.load() == static_cast<int>(OVDownloadManager::TaskState::Downloading);
            if (!r.responseReceived) {
                if (!running) return;
                Log().LogError("DownloadRespCallback WebException raised! Message:{0} Status:{1} Url: {2}, File: {3}",
                               r.message, engine::HttpStatus::StatusName(r.status), t->url, t->filePath);
                // A protocol error on a ranged request means the partial file cannot be continued
                // as asked, so it is deleted. After other failures, such as a lost connection, it
                // is kept for the next try.
                t->FinishDownload(false, r.status == engine::WebExceptionStatus::ProtocolError && t->m_RangeSent);
                return;
            }
            if (!running) return;
            if (r.status != engine::WebExceptionStatus::Success) {
                Log().LogError("ReadCallBack Exception raised! Message:{0} Status:{1} Url: {2}, File: {3}", r.message,
                               engine::HttpStatus::StatusName(r.status), t->url, t->filePath);
                t->FinishDownload(false, false);
                return;
            }
            // Compares this answer alone, not the whole file: resuming at 600 of 1000 bytes, the
            // answer declares 400 and m_AnswerBytes must reach 400. A negative declared length
            // skips the check.
            if (t->m_AnswerLength >= 0 && t->m_AnswerBytes != t->m_AnswerLength) {
                // A body cut short is kept for resuming, never reported whole.
                Log().LogError("ReadCallBack Error! Body ended after {0} of {1} bytes! Url: {2}, File: {3}",
                               t->m_AnswerBytes, t->m_AnswerLength, t->url, t->filePath);
                t->FinishDownload(false, false);
                return;
            }
            t->FinishDownload(true, false);
        } catch (...) {
            t->FinishDownload(false, false);
        }
    }
};

// ---------------------------------------------------------------- manager

OVDownloadManager& OVDownloadManager::Instance() {
    static OVDownloadManager s_instance;
    return s_instance;
}

OVDownloadManager::OVDownloadManager()
    : m_Counters(std::make_shared<SharedCounters>()), m_Clock([] { return engine::TickCountMs(); }) {
    // Both outlive the manager (constructed first, destroyed last), so completions that arrive
    // while the process ends still find them.
    OVLogManager::Instance();
    engine::HttpClient::Instance();
}

// Cancels the timeouts and aborts the requests but does not wait for them. Completions that still
// arrive use the task and the counters they co-own, not the manager.
OVDownloadManager::~OVDownloadManager() {
    for (auto& task : m_ListTasks) task->CloseTask();
}

// An empty clock brings back the default. Tasks already queued keep the clock they were created
// with while the stored readings are reset, so change it when the list is empty.
void OVDownloadManager::SetMillisecondClock(MillisecondClock clock) {
    m_Clock = clock ? std::move(clock) : MillisecondClock([] { return engine::TickCountMs(); });
    // Readings of the old clock mean nothing on the new one.
    m_lastDownloadSpeedCheckTime = 0;
    m_Counters->m_LastDownloadingReadTime.store(0);
    m_Counters->m_LastSpeedTestRecordTime.store(0);
}

std::shared_ptr<OVDownloadManager::RequestTask> OVDownloadManager::NewTask(TaskType type, const std::string& url,
                                                                           const std::string& filePath) {
    // The task gets the shared counters and a copy of the clock, so its callbacks on the network
    // thread need no pointer to the manager.
    auto task = std::make_shared<RequestTask>(type, url, filePath, ++s_Task_Uid, m_Counters, m_Clock);
    m_ListTasks.push_back(task);
    return task;
}

// The returned id serves StopTask and GetTaskDownloadLength. Nothing is sent until Update finds
// the task at the front.
int OVDownloadManager::AddDownloadFile(const std::string& url, const std::string& filePath, bool bContinue,
                                       DownloadCallback callback) {
    auto task = NewTask(TaskType::Download, url, filePath);
    task->bContinue = bContinue;
    task->callback = std::move(callback);
    return task->taskId;
}

// The photo is downloaded under a temporary name and renamed by HandOver after success, so a
// broken transfer does not replace a photo already at the target.
int OVDownloadManager::AddDownloadPhoto(const std::string& url, const std::string& filePath) {
    auto task = NewTask(TaskType::DownloadPhoto, url, filePath + TEMP_PHOTO_SUFFIX);
    return task->taskId;
}

void OVDownloadManager::QueryFileSize(const std::string& url, QueryCallback callback) {
    auto task = NewTask(TaskType::QuerySize, url, "");
    task->queryCallback = std::move(callback);
}

void OVDownloadManager::TestUrlSpeed(const std::string& url, TestSpeedCallback callback) {
    auto task = NewTask(TaskType::SpeedTest, url, "");
    task->testSpeedCallback = std::move(callback);
}

// Takes one step for the front task per call. Ending and starting fall into different calls: after
// a hand-over, the next task in the list waits for the next Update.
void OVDownloadManager::Update() {
    if (m_ListTasks.empty()) return;
    std::shared_ptr<RequestTask> task = m_ListTasks.front();
    const TaskState state = task->state();
    switch (state) {
        case TaskState::Finish:
        case TaskState::Error:
            // Removed before the callback runs, so a callback that queues or stops tasks works on
            // a list without the ended one. The local shared pointer keeps the task alive
            // meanwhile.
            m_ListTasks.pop_front();
            HandOver(task);
            return;
        case TaskState::Downloading:
            // Stalls are checked once the answer's headers are in; before that the registered wait
            // covers the request. Queries and speed tests read no body and rely on that wait
            // throughout.
            if ((task->m_Type == TaskType::Download || task->m_Type == TaskType::DownloadPhoto) &&
                task->bBeginDownloadRead.load()) {
                const std::int64_t now = m_Clock();
                if (now - m_Counters->m_LastDownloadingReadTime.load() > DefaultDownloadTimeout) {
                    task->FinishDownload(false, false);
                }
                // Starts a new speed window. Byte count and start time are reset together, since
                // GetDownloadSpeed divides one by the other; 0 marks that there has been no window
                // yet.
                if (m_lastDownloadSpeedCheckTime == 0 || now - m_lastDownloadSpeedCheckTime > DownloadSpeedCheckTime) {
                    m_Counters->m_curDownloadingSizeSinceLastCheck.store(0);
                    m_lastDownloadSpeedCheckTime = now;
                }
            }
            return;
        case TaskState::WaitForStart:
            StartTask(task);
            return;
    }
}

void OVDownloadManager::StartTask(const std::shared_ptr<RequestTask>& task) {
    switch (task->m_Type) {
        case TaskType::QuerySize:
            StartQuerySize(task);
            break;
        case TaskType::Download:
        case TaskType::DownloadPhoto:
            StartDownloadTask(task);
            break;
        case TaskType::SpeedTest:
            StartSpeedTest(task);
            break;
    }
}

// The wait captures the request, not the task. It aborts without changing the task's state, which
// leaves the ending to the request's completion.
void OVDownloadManager::RegisterTimeout(const std::shared_ptr<RequestTask>& task, int milliseconds) {
    std::shared_ptr<engine::HttpRequest> request = task->request;
    task->waitHandle.store(engine::HttpClient::Instance().RegisterWait(milliseconds, [request] {
        Log().LogError("OVDownloadManager.TimeoutCallback deal request timeout. Url: {0}", request->Url());
        request->Abort();
    }));
}

// Ends a task whose request could not be started. It publishes Error without a claim, because some
// paths get here before the state is Downloading and Claim would refuse them. The next Update then
// reports the failure like any other.
void OVDownloadManager::FailStart(const std::shared_ptr<RequestTask>& task, const char* what, const std::string& error,
                                  bool requestMade, const std::function<void()>& reset) {
    if (requestMade) task->CloseTask();
    reset();
    task->Publish(TaskState::Error);
    Log().LogError(std::string(what) + " Exception raised! Source:{0} Message:{1} Url: {2}, File: {3}", kSource, error,
                   task->url, task->filePath);
}

void OVDownloadManager::StartQuerySize(const std::shared_ptr<RequestTask>& task) {
    std::string error;
    try {
        task->request = engine::HttpRequest::Create(task->url, &error);
        if (!task->request) {
            FailStart(task, "QueryTask", error, false, [&] { task->fileSize.store(0); });
            return;
        }
        task->request->SetTimeout(DefaultTimeout);
        task->request->SetMethod(engine::HttpRequest::Method::Head);
        task->StartDownload();
        // Registered before Send, so a completion that arrives at once finds the handle it has to
        // unregister.
        RegisterTimeout(task, DefaultTimeout);
        if (!task->request->Send(nullptr, nullptr,
                                 [task](const engine::HttpResult& r) { OVDownloadCompletions::Query(task, r); })) {
            throw std::runtime_error("The HTTP client is shutting down.");
        }
    } catch (...) {
        FailStart(task, "QueryTask", OVLogManager::ExceptionMessage(std::current_exception()), true,
                  [&] { task->fileSize.store(0); });
    }
}

void OVDownloadManager::StartDownloadTask(const std::shared_ptr<RequestTask>& task) {
    std::string error;
    try {
        task->request = engine::HttpRequest::Create(task->url, &error);
        if (!task->request) {
            FailStart(task, "DownloadTask", error, false, [] {});
            return;
        }
        task->request->SetTimeout(DefaultTimeout);
        task->request->SetReadWriteTimeout(DefaultTimeout);
        // The body is still read piece by piece as it arrives; a socket read of BUFFER_SIZE
        // bytes would cost a receive, a poll and a write for every kilobyte.
        task->request->SetReadBufferSize(RECEIVE_BUFFER_SIZE);
        // The length on disk is the start of the range: with 600 bytes present, the rest is asked
        // for from offset 600. m_RangeSent records that a range was really requested, which
        // bContinue alone does not tell, as there may be no file yet.
        if (task->bContinue && FileExists(task->filePath)) {
            task->m_RangeSent = true;
            task->request->AddRange(FileLength(task->filePath));
        }
        task->StartDownload();
        RegisterTimeout(task, DefaultTimeout);
        const bool sent = task->request->Send(
            [task](const engine::HttpResponse& response) {
                return OVDownloadCompletions::DownloadResponse(task, response);
            },
            [task](std::span<const std::uint8_t> piece) { return OVDownloadCompletions::DownloadData(task, piece); },
            [task](const engine::HttpResult& r) { OVDownloadCompletions::DownloadComplete(task, r); });
        // Thrown so that the catch below ends the task as it does for real exceptions; otherwise
        // it would stay Downloading.
        if (!sent) throw std::runtime_error("The HTTP client is shutting down.");
    } catch (...) {
        FailStart(task, "DownloadTask", OVLogManager::ExceptionMessage(std::current_exception()), true, [] {});
    }
}

void OVDownloadManager::StartSpeedTest(const std::shared_ptr<RequestTask>& task) {
    std::string error;
    try {
        // One shared reading is enough for all speed tests because tasks run one after another.
        m_Counters->m_LastSpeedTestRecordTime.store(m_Clock());
        task->request = engine::HttpRequest::Create(task->url, &error);
        if (!task->request) {
            FailStart(task, "SpeedTest", error, false, [&] { task->speedTestDelay.store(0); });
            return;
        }
        task->request->SetTimeout(SpeedTestTimeout);
        task->request->SetMethod(engine::HttpRequest::Method::Head);
        task->StartDownload();
        RegisterTimeout(task, SpeedTestTimeout);
        if (!task->request->Send(nullptr, nullptr,
                                 [task](const engine::HttpResult& r) { OVDownloadCompletions::SpeedTest(task, r); })) {
            throw std::runtime_error("The HTTP client is shutting down.");
        }
    } catch (...) {
        FailStart(task, "SpeedTest", OVLogManager::ExceptionMessage(std::current_exception()), true,
                  [&] { task->speedTestDelay.store(0); });
    }
}

// Runs the requester's callback on the thread that calls Update. An exception from it is logged
// and dropped, so it cannot keep the tasks behind it from running.
void OVDownloadManager::HandOver(const std::shared_ptr<RequestTask>& task) {
    const bool success = task->state() == TaskState::Finish;
    try {
        switch (task->m_Type) {
            case TaskType::QuerySize:
                if (task->queryCallback) task->queryCallback(task->fileSize.load(), success);
                break;
            case TaskType::Download:
                if (task->callback) task->callback(success, task->taskId);
                break;
            case TaskType::SpeedTest:
                if (task->testSpeedCallback) task->testSpeedCallback(task->speedTestDelay.load(), success);
                break;
            case TaskType::DownloadPhoto: {
                if (success) {
                    const std::string& temp = task->filePath;
                    const std::string target = temp.substr(0, temp.size() - std::strlen(TEMP_PHOTO_SUFFIX));
                    std::error_code ec;
                    if (FileExists(target)) fs::remove(target, ec);
                    // A successful rename clears ec, so the test below judges the rename and not
                    // the removal before it.
                    fs::rename(temp, target, ec);
                    if (ec) {
                        Log().LogError("OVDownloadManager.Update, cant move photo! File: {0}, Exception: {1}", target,
                                       ec.message());
                    }
                }
                if (task->callback) task->callback(success, task->taskId);
                break;
            }
        }
    } catch (...) {
        Log().LogError("OVDownloadManager.Update callback exception! Url: {0}, File: {1}, Exception: {2}", task->url,
                       task->filePath, OVLogManager::ExceptionMessage(std::current_exception()));
    }
}

// A waiting task vanishes without a callback. A running download is failed at once, keeps its
// partial file and stays listed, so Update still runs its callback. A task that has already ended
// is handed over with the result it has.
void OVDownloadManager::StopTask(int taskId) {
    for (auto it = m_ListTasks.begin(); it != m_ListTasks.end();) {
        const std::shared_ptr<RequestTask>& task = *it;
        if (task->taskId != taskId) {
            ++it;
            continue;
        }
        const TaskState state = task->state();
        if (state == TaskState::WaitForStart) {
            it = m_ListTasks.erase(it);
            continue;
        }
        if (state == TaskState::Downloading) {
            task->CloseTask();
            // For the other types the abort leaves the ending to their completion. If the network
            // thread has already claimed the end, this call returns without effect.
            if (task->m_Type == TaskType::Download) task->FinishDownload(false, false);
        }
        ++it;
    }
}

std::int64_t OVDownloadManager::GetDownloadedSize() const {
    return m_ListTasks.empty() ? 0 : m_ListTasks.front()->DownloadedLength.load();
}

// Counts the bytes received by this task, without those on disk before a resume. An unknown id
// answers 0, and so does a task already handed over, even inside its own callback.
std::int64_t OVDownloadManager::GetTaskDownloadLength(int taskId) const {
    for (const auto& task : m_ListTasks) {
        if (task->taskId == taskId) return task->DownloadedLength.load();
    }
    return 0;
}

// Bytes per second over the current window: 2048 bytes in 500 ms give 4096. With no running task
// at the front, or no time elapsed since the window began, it answers 0.
float OVDownloadManager::GetDownloadSpeed() const {
    if (m_ListTasks.empty() || m_ListTasks.front()->state() != TaskState::Downloading) return 0.0f;
    const std::int64_t elapsed = m_Clock() - m_lastDownloadSpeedCheckTime;
    if (elapsed <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(m_Counters->m_curDownloadingSizeSinceLastCheck.load()) /
                              (static_cast<double>(elapsed) / 1000.0));
}

void OVDownloadManager::ReadTimeoutCallback(RequestTask& task, bool timedOut) {
    if (!timedOut) return;
    Log().LogError("OVDownloadManager.TimeoutCallback deal request timeout. Url: {0}", task.url);
    task.CloseTask();
}
