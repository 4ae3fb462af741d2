/*
 * Brings the patch packages of a configuration file onto the device one after another. Each
 * package goes through a speed test of the content servers, a resumable download, an MD5 check and
 * an unzip before it counts as Downloaded. `Update`, called per frame, picks the current package
 * and polls the hash and the unzip; speed tests and downloads report back through `ChangeState`,
 * which takes the next step. A failed step leads to a retry. Init has to read the package list
 * before the record of finished packages, because the record is matched against that list.
 */
#include "update/OVPatchManager.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <stdexcept>
#include <system_error>

#include "core/GameInterface.h"
#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "engine/text/NumberParse.h"
#include "engine/text/TextUtil.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"
#include "resources/ZipFile.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVUIResourceDownload.h"
#include "update/OVAutoUpdate.h"
#include "update/OVDownloadManager.h"
#include "update/OVUpdateFiles.h"

namespace fs = std::filesystem;

namespace {

using FileState = OVPatchManager::PatchFileState;
using Md5State = OVPatchManager::CalculateMD5State;

OVLogManager& Log() { return OVLogManager::Instance(); }

bool CarrierDataOnly() {
    return engine::Application::internetReachability() == engine::NetworkReachability::ReachableViaCarrierDataNetwork;
}

// Names a state for the log; a value outside the enum falls through the switch to "Unknown".
const char* StateName(FileState state) {
    switch (state) {
        case FileState::WaitDownload:
            return "WaitDownload";
        case FileState::SpeedTest:
            return "SpeedTest";
        case FileState::Downloading:
            return "Downloading";
        case FileState::CalculatingMD5:
            return "CalculatingMD5";
        case FileState::Unzipping:
            return "Unzipping";
        case FileState::Downloaded:
            return "Downloaded";
    }
    return "Unknown";
}

// Without a platform bridge the milestone is dropped silently.
void Talk(const std::string& milestone) {
    if (PlatformHelper* bridge = PlatformHelper::Instance()) bridge->OnTalkingDataEvent(milestone);
}

// A flag line of the record: exactly "Key value"; answers whether the key matched, and sets
// `flag` when the value is an integer (logging `unreadable` otherwise).
void ReadFlagLine(const std::string& line, const char* key, bool& flag, const char* unreadable) {
    // A line with another key or another number of fields leaves `flag` as it was and logs
    // nothing, so the caller's default survives.
    const std::vector<std::string> fields = engine::TextUtil::SplitBlanks(line);
    if (fields.size() != 2 || fields[0] != key) return;
    std::int32_t value = 0;
    if (!engine::NumberParse::TryParseInt32(fields[1], value)) {
        Log().LogError(unreadable);
        return;
    }
    // Numbers above zero mean on: "1" and "2" set the flag, "0" and "-1" clear it.
    flag = value > 0;
}

}  // namespace

// ---------------------------------------------------------------- one package

std::string OVPatchManager::PatchDownloadInfo::GetPatchFilePath() const {
    return OVArchiveManager::GetPatchPath(FileName);
}

// Adds the bytes that were on disk when the download was queued to those the download manager
// reports for the task. A resume from 300 bytes whose task reports 200 gives 500.
std::int64_t OVPatchManager::PatchDownloadInfo::GetDownloadedSize() const {
    return AlreadyDownloadedSize + OVDownloadManager::Instance().GetTaskDownloadLength(DownloadTaskId);
}

// Gives a fraction, not a number up to 100: 50 bytes of 200 yield 0.25. A package without a
// positive size yields 0, which also avoids the division by zero. The result is not clamped to 1.
float OVPatchManager::PatchDownloadInfo::GetPatchDownloadPercent() const {
    if (FileSize <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(GetDownloadedSize()) / static_cast<double>(FileSize));
}

// Empty names are not stored, and `ContainFile` refuses them too, so an empty query matches no
// package.
void OVPatchManager::PatchDownloadInfo::AddFile(const std::string& name) {
    if (!name.empty()) AllFiles.insert(name);
}

bool OVPatchManager::PatchDownloadInfo::ContainFile(const std::string& name) const {
    return !name.empty() && AllFiles.count(name) > 0;
}

// ---------------------------------------------------------------- the manager

OVPatchManager& OVPatchManager::Instance() {
    static OVPatchManager s_instance;
    return s_instance;
}

OVPatchManager::OVPatchManager() = default;

void OVPatchManager::ResetForTests() {
    // Waits for running hash jobs first, so no worker is still reading a stream when the manager's
    // fields are replaced.
    for (HashJob& job : m_HashJobs) {
        if (job.result.valid()) job.result.wait();
    }
    // Carried across the reset and raised by one: a retry routine started before it holds an older
    // number and so does nothing when its wait ends.
    const std::uint64_t generation = m_RetryGeneration + 1;
    *this = OVPatchManager();
    m_RetryGeneration = generation;
}

// A set `m_ScriptCaller` takes the place of the Lua manager, so the call can be observed without
// running scripts.
void OVPatchManager::CallScript(const std::string& functionName) {
    if (m_ScriptCaller) {
        m_ScriptCaller(functionName);
    } else {
        OVLuaScripteManager::Instance().CallLuaFunction(functionName);
    }
}

// Works once. The package list must be parsed before the record is loaded, since the record marks
// entries of that list. `m_Inited` is set even when parsing failed, so the files are read again
// only after `ReDownloadRes` or a reset clears it.
void OVPatchManager::Init() {
    if (m_Inited) return;
    ParsePatchInfo();
    LoadDownloadedFilesInfo();
    m_Inited = true;
}

// Only switches the manager on; the work begins with the next `Update`. A pause by the user holds
// against automatic starts and is lifted by a manual one, but not if the carrier-data check or an
// already complete list returns first.
void OVPatchManager::Start(bool manual) {
    Init();
    if (CarrierDataOnly() && !m_DownloadWithoutWifi) return;
    if (!IsNeedPatch()) return;
    if (m_PauseByUser && !manual) return;
    if (manual) m_PauseByUser = false;
    m_Running = true;
}

// When the manager is not running this returns at once, so the pause flag stays unchanged as well.
void OVPatchManager::Stop(bool manual) {
    if (!m_Running) return;
    m_Running = false;
    // Set before the record is saved, so the user's pause outlives this run.
    if (manual) m_PauseByUser = true;
    // Also writes the record, which is how the pause flag set just above reaches the disk.
    StopDownloading();
}

void OVPatchManager::Update() {
    // Done before the running check, so hash jobs that end after a stop are still collected and
    // their files closed.
    TakeOverHashes();
    if (!m_Running) return;
    if (CarrierDataOnly() && !m_DownloadWithoutWifi) {
        // The pause flag is left alone here: this stop is not the user's, so a later automatic
        // `Start` may resume once the network allows it.
        m_Running = false;
        StopDownloading();
        return;
    }
    if (!IsNeedPatch()) {
        // Off before the dialog and the scripts hear of it: the dialog's download switch then
        // shows off, and a failing script callback is not called again in every frame.
        m_Running = false;
        StopDownloading();
        OVUIResourceDownload::Instance().RefreshOnPatchFinish();
        CallScript("OVAward.onResourceDownloadFinish");
        return;
    }
    // A current package that is not finished is kept, including one chosen by `StickyPatch`.
    // Otherwise the first unfinished package in list order is taken.
    if (!m_CurPatch || m_CurPatch->State == FileState::Downloaded) {
        m_CurPatch.reset();
        for (const PatchPtr& patch : *m_PatchFiles) {
            if (patch->State != FileState::Downloaded) {
                m_CurPatch = patch;
                break;
            }
        }
    }
    UpdateCurPatch();
}

// Drives the states that need polling; SpeedTest and Downloading advance through callbacks
// instead. The retry check matters because a package keeps its failed state during the wait: one
// left in CalculatingMD5 with a matching hash would be unzipped again each frame, and one left in
// Unzipping would start a new retry each frame.
void OVPatchManager::UpdateCurPatch() {
    if (!m_CurPatch) return;
    // Waiting for its retry: the routine moves it on.
    if (m_RetryPatch && m_RetryPatch == m_CurPatch) return;
    PatchDownloadInfo& patch = *m_CurPatch;
    switch (patch.State) {
        case FileState::WaitDownload:
            StartSpeedTest(patch);
            break;
        case FileState::CalculatingMD5:
            if (patch.MD5State == Md5State::Failed) {
                ChangeState(false, 0);
            } else if (patch.MD5State == Md5State::Success) {
                ChangeState(true, 0);
            }
            break;
        case FileState::Unzipping:
            FinishUnzip();
            break;
        default:
            break;
    }
}

// Begins a round over the servers in `m_urls` with the first one; `OnSpeedTestCallback` and
// `ChangeState` carry it on one server at a time. The delays are reset to 0, which the later
// choice treats as not measured.
void OVPatchManager::StartSpeedTest(PatchDownloadInfo& patch) {
    if (m_urls.empty()) return;  // no content server: nothing can leave WaitDownload
    m_CurCdnIndex = 0;
    m_CurCdnDelay.assign(m_urls.size(), 0);
    patch.State = FileState::SpeedTest;
    OVDownloadManager::Instance().TestUrlSpeed(
        m_urls[0] + patch.FileName, [this](int delay, bool success) { OnSpeedTestCallback(delay, success); });
}

void OVPatchManager::OnSpeedTestCallback(int delay, bool success) {
    Log().LogError("OVPatchManager.OnSpeedTestCallback cdnIndex : {0} delay: {1} success: {2}", m_CurCdnIndex, delay,
                   success);
    if (m_CurCdnIndex >= 0 && m_CurCdnIndex < static_cast<int>(m_CurCdnDelay.size())) {
        m_CurCdnDelay[static_cast<std::size_t>(m_CurCdnIndex)] = delay;
        // Passes true even when the test failed, so one unreachable server does not end the round.
        ChangeState(true, 0);
    }
}

// The new task id replaces the old one, so progress and `StopDownloading` refer to this download.
// With `resume` the bytes already in the target file are kept and continued. The outcome arrives
// later in `ChangeState`, on the main thread.
void OVPatchManager::QueueDownload(PatchDownloadInfo& patch, bool resume) {
    patch.DownloadTaskId = OVDownloadManager::Instance().AddDownloadFile(
        patch.GetPatchDownloadUrl(), patch.GetPatchFilePath(), resume,
        [this](bool success, int taskId) { ChangeState(success, taskId); });
    Talk("start download autopatch " + patch.FileName);
}

// Takes the current package one step further, or handles the failure of its step. It acts on
// `m_CurPatch` and its state, not on the task id. A failure reported in any state but Downloading
// or CalculatingMD5 is ignored, which absorbs the failing callback of a download that
// `StopDownloading` has already put back to WaitDownload.
void OVPatchManager::ChangeState(bool canDoNext, int taskId) {
    (void)taskId;
    if (!m_CurPatch) return;
    PatchDownloadInfo& patch = *m_CurPatch;
    if (!canDoNext) {
        if (patch.State == FileState::Downloading) {
            Log().LogError("OVPatchManager download patch failed!, Retry!");
            // The bytes received so far are kept, and the next attempt continues them after a
            // wait.
            StartRetry(true);
        } else if (patch.State == FileState::CalculatingMD5) {
            Log().LogError("OVPatchManager calculate patch md5 failed!, Retry!");
            // The content is wrong, so continuing it would be pointless: the file is deleted and
            // the download queued again without a wait.
            RetryDownloadPatch(false);
        }
        return;
    }
    switch (patch.State) {
        case FileState::SpeedTest: {
            // The two lists can differ in length when `ParsePatchInfo` replaces `m_urls` during a
            // round, so the smaller size bounds the index.
            const int count = static_cast<int>(std::min(m_urls.size(), m_CurCdnDelay.size()));
            if (m_CurCdnIndex + 1 < count) {
                ++m_CurCdnIndex;
                OVDownloadManager::Instance().TestUrlSpeed(
                    m_urls[static_cast<std::size_t>(m_CurCdnIndex)] + patch.FileName,
                    [this](int delay, bool success) { OnSpeedTestCallback(delay, success); });
                return;
            }
            // Picks the smallest positive delay. Delays of 0, 120 and 80 choose index 2; on a tie
            // the earlier server wins. If no delay is positive, index 0 stays and the first server
            // is used.
            std::size_t best = 0;
            int bestDelay = 0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
                const int delay = m_CurCdnDelay[i];
                if (delay > 0 && (bestDelay <= 0 || delay < bestDelay)) {
                    best = i;
                    bestDelay = delay;
                }
            }
            if (m_urls.empty()) return;
            patch.State = FileState::Downloading;
            patch.BestUrl = m_urls[best];
            // Asks for a resume, so a partial file from an earlier run or a stopped download is
            // continued.
            QueueDownload(patch, true);
            break;
        }
        case FileState::Downloading:
            patch.AlreadyDownloadedSize = OVUpdateFiles::FileLength(patch.GetPatchFilePath());
            patch.State = FileState::CalculatingMD5;
            // Has to be set before `CalculateMD5`, which may set Failed at once when the file is
            // missing or cannot be opened; set afterwards, it would hide that failure.
            patch.MD5State = Md5State::Calculating;
            CalculateMD5(m_CurPatch);
            break;
        case FileState::CalculatingMD5:
            UnzipPatch();
            break;
        // A success arrived in a state that expects none; it is logged and the package stays as it
        // is.
        default:
            Log().LogError("OVPatchManager error Change State! File: {0}, State: {1}", patch.FileName,
                           StateName(patch.State));
            break;
    }
}

// ---------------------------------------------------------------- verification

std::future<std::string> OVPatchManager::GetMD5HashAsync(std::shared_ptr<std::istream> stream) {
    // The async policy forces a separate thread. A deferred future would never report ready to the
    // zero-length wait in `TakeOverHashes`, and the job would stay in the list. Exceptions thrown
    // here travel through the future and are rethrown by its `get`.
    return std::async(std::launch::async, [stream] {
        if (!stream) throw std::runtime_error("no stream");
        std::string hash = OVAutoUpdate::CreateMD5Hash(*stream);
        // A stream read to its end stops at end-of-file; anything else stopped early.
        if (stream->bad() || !stream->eof() || hash.empty()) throw std::runtime_error("the file could not be read");
        return hash;
    });
}

// Starts hashing without blocking the frame. Failures to start are not returned but stored as
// Failed, which `UpdateCurPatch` turns into a fresh download in a later frame.
void OVPatchManager::CalculateMD5(const PatchPtr& patch) {
    const std::string path = patch->GetPatchFilePath();
    if (!OVUpdateFiles::IsFile(path)) {
        Log().LogError("OVPatchManager.CalculateMD5, cant find patch file! File: {0}", path);
        patch->MD5State = Md5State::Failed;
        return;
    }
    // Shared between the job and the hashing thread, so the stream lives as long as either needs
    // it.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (!*file) {
        Log().LogError("OVPatchManager.CalculateMD5 open file failed! File: {0}", path);
        patch->MD5State = Md5State::Failed;
        return;
    }
    // `std::async` throws when no thread can be started; that counts as a failed check.
    try {
        m_HashJobs.push_back(HashJob{patch, file, GetMD5HashAsync(file)});
    } catch (const std::exception& e) {
        Log().LogError("OVPatchManager.CalculateMD5 task failed! File: {0}, {1}", path, e.what());
        patch->MD5State = Md5State::Failed;
    }
}

// Collects finished hash jobs and records the verdict in the package; acting on it is left to
// `UpdateCurPatch`. Each job holds its package by shared pointer, so a result stays valid even if
// the package list was replaced meanwhile.
void OVPatchManager::TakeOverHashes() {
    for (auto it = m_HashJobs.begin(); it != m_HashJobs.end();) {
        // A wait of zero seconds only polls, so an unfinished hash costs the frame no time.
        if (it->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        PatchDownloadInfo& patch = *it->patch;
        std::optional<std::string> hash;
        try {
            // Rethrows what the worker threw; `hash` then stays empty and is treated as a failed
            // check below.
            hash = it->result.get();
        } catch (const std::exception& e) {
            Log().LogError("OVPatchManager.CalculateMD5 task failed! File: {0}, {1}", patch.GetPatchFilePath(),
                           e.what());
        }
        it->file.reset();  // the file is closed here, on the main thread
        // The verdict is taken only while the package still waits for one, so a late result cannot
        // overwrite a state it has since moved to.
        if (patch.State == FileState::CalculatingMD5 && patch.MD5State == Md5State::Calculating) {
            if (!hash) {
                patch.MD5State = Md5State::Failed;
            } else if (*hash != patch.MD5) {
                Log().LogError(
                    "OVPatchManager.CalculateMD5, compare md5 failed! Download file MD5: {0}, updateinfo md5: {1}",
                    *hash, patch.MD5);
                patch.MD5State = Md5State::Failed;
            } else {
                patch.MD5State = Md5State::Success;
            }
        }
        it = m_HashJobs.erase(it);
    }
}

// ---------------------------------------------------------------- unzip

void OVPatchManager::UnzipPatch() {
    // Starts the unzip into the patch folder and returns; `FinishUnzip` polls for the end. The
    // state changes only if the unzip could start.
    PatchDownloadInfo& patch = *m_CurPatch;
    const std::string path = patch.GetPatchFilePath();
    if (OVUpdateFiles::IsFile(path)) {
        Talk("end download autopatch " + patch.FileName);
        // Entry names are read as UTF-8 by the zip helper.
        if (OVZip::ZipFile::UnZip(path, OVArchiveManager::GetPatchPath(""))) {
            // The zip helper holds one outcome for the whole process, so the package that started
            // the unzip is remembered here.
            m_UnzipOwner = m_CurPatch;
            patch.State = FileState::Unzipping;
            return;
        }
    } else {
        Log().LogError("OVPatchManager.ProcessPatch, cant find patch file! File: {0}", path);
    }
    // Reached when the archive is missing and when the unzip could not start. Both wait, then
    // download the package from its beginning.
    Log().LogError("OVPatchManager Process patch failed!, update stopped!");
    StartRetry(false);
}

void OVPatchManager::FinishUnzip() {
    if (OVZip::ZipFile::Unzipping()) return;
    PatchDownloadInfo& patch = *m_CurPatch;
    const std::string path = patch.GetPatchFilePath();
    // Only an outcome of this package's own unzip counts.
    const bool success = m_UnzipOwner == m_CurPatch && OVZip::ZipFile::UnzipSuccess();
    // Cleared before the outcome is handled, so the same result cannot be counted a second time.
    m_UnzipOwner.reset();
    if (!success) {
        Log().LogError("OVAutoUpdate.CheckUpdated UnzipFile Failed! File: {0}", path);
        StartRetry(false);
        return;
    }
    Log().LogError("OVPatchManager.CheckUpdated UnzipFile Success! File: {0}", path);
    std::string error;
    // A leftover archive is only logged: its content is already unpacked, so the package still
    // counts as finished.
    if (!OVUpdateFiles::DeleteFile(path, error)) {
        Log().LogError("OVPatchManager.CheckUpdated UnzipFile Delete File failed : {0}", error);
    }
    // Must precede the save, because the record lists only packages in this state.
    patch.State = FileState::Downloaded;
    SaveDownloadedFilesInfo();
}

// ---------------------------------------------------------------- retries

void OVPatchManager::RetryDownloadPatch(bool bContinue) {
    if (!m_CurPatch) return;
    PatchDownloadInfo& patch = *m_CurPatch;
    // Once the limit is reached the package returns to WaitDownload, where the next
    // `UpdateCurPatch` begins a new speed test. The count is not reset here, so later failures
    // take this way too.
    if (patch.DownloadRetryCount >= MaxDownloadRetryCount) {
        patch.State = FileState::WaitDownload;
        return;
    }
    Log().LogError("OVPatchManager.Process patch failed!, retry update!");
    const std::string path = patch.GetPatchFilePath();
    // Brings the progress base in line with the disk: the length of the kept file for a resume, 0
    // after deleting it.
    if (bContinue) {
        patch.AlreadyDownloadedSize = OVUpdateFiles::FileLength(path);
    } else {
        std::string error;
        if (!OVUpdateFiles::DeleteFile(path, error)) Log().LogError("OVPatchManager Delete patch failed!, {0}!", error);
        patch.AlreadyDownloadedSize = 0;
    }
    // Goes straight to Downloading, so the server chosen by the last speed test is used again.
    patch.State = FileState::Downloading;
    ++patch.DownloadRetryCount;
    QueueDownload(patch, bContinue);
}

// Marks the package as waiting, which makes `UpdateCurPatch` skip it, and raises the generation so
// that routines started earlier become stale.
void OVPatchManager::StartRetry(bool bContinue) {
    m_RetryPatch = m_CurPatch;
    const std::uint64_t generation = ++m_RetryGeneration;
    GameInterface::StartRoutine(RetryRoutine(m_CurPatch, bContinue, generation));
}

// The parameters are taken by value because the coroutine outlives the call that starts it; a
// reference could dangle by the end of the wait.
engine::Routine OVPatchManager::RetryRoutine(PatchPtr patch, bool bContinue, std::uint64_t generation) {
    co_await engine::WaitForSeconds{WaitDownloadSeconds};
    OnRetryWaitOver(patch, bContinue, generation);
}

void OVPatchManager::OnRetryWaitOver(const PatchPtr& patch, bool bContinue, std::uint64_t generation) {
    // If a retry started as generation 5 and `CancelRetry` moved the counter to 6, the routine
    // returns here with its 5.
    if (generation != m_RetryGeneration || patch != m_RetryPatch) return;  // cancelled or replaced
    // Cleared first so that `UpdateCurPatch` serves the package again once the retry is under way.
    m_RetryPatch.reset();
    if (patch != m_CurPatch) return;
    RetryDownloadPatch(bContinue);
}

// The routine itself keeps running; raising the generation makes its wake-up do nothing.
void OVPatchManager::CancelRetry() {
    if (!m_RetryPatch) return;
    ++m_RetryGeneration;
    PatchPtr patch = std::move(m_RetryPatch);
    m_RetryPatch.reset();
    if (patch->State == FileState::Downloaded) return;
    // Back to waiting, so a later start picks it up again with a fresh speed test.
    patch->State = FileState::WaitDownload;
    // Drops the ended task from `GetDownloadedSize`, leaving the file length set next as the whole
    // progress.
    patch->DownloadTaskId = 0;
    patch->AlreadyDownloadedSize = OVUpdateFiles::FileLength(patch->GetPatchFilePath());
}

// Returns downloading packages to WaitDownload with their partial files kept, then saves the
// record even if nothing was running; `Stop` relies on that save. The retry is cancelled first, so
// its package is already waiting when the loop reaches it.
void OVPatchManager::StopDownloading() {
    CancelRetry();
    auto stop = [](PatchDownloadInfo& patch) {
        if (patch.State != FileState::Downloading || patch.DownloadTaskId <= 0) return;
        OVDownloadManager::Instance().StopTask(patch.DownloadTaskId);
        patch.DownloadTaskId = 0;
        patch.State = FileState::WaitDownload;
        const std::string path = patch.GetPatchFilePath();
        if (OVUpdateFiles::IsFile(path)) patch.AlreadyDownloadedSize = OVUpdateFiles::FileLength(path);
    };
    bool currentListed = false;
    if (m_PatchFiles) {
        for (const PatchPtr& patch : *m_PatchFiles) {
            stop(*patch);
            currentListed = currentListed || patch == m_CurPatch;
        }
    }
    // The current package may belong to a list that a new parse has replaced; its download would
    // be missed by the loop above.
    if (m_CurPatch && !currentListed) stop(*m_CurPatch);
    SaveDownloadedFilesInfo();
}

// ---------------------------------------------------------------- queries of the scripts

bool OVPatchManager::IsNeedPatch() const {
    if (!m_Inited || !m_PatchFiles) return false;
    for (const PatchPtr& patch : *m_PatchFiles) {
        if (patch->State != FileState::Downloaded) return true;
    }
    return false;
}

// Not the opposite of `IsNeedPatch`: with packages present that are all finished, both are false.
// Before `Init` it is false; after a first parse that failed it is true.
bool OVPatchManager::IsNoPatchPackage() const { return m_Inited && (!m_PatchFiles || m_PatchFiles->empty()); }

std::int64_t OVPatchManager::GetTotalDownloaded() const {
    std::int64_t total = 0;
    if (m_Inited && m_PatchFiles) {
        for (const PatchPtr& patch : *m_PatchFiles) total += patch->GetDownloadedSize();
    }
    return total;
}

std::int64_t OVPatchManager::GetAllFileSize() const {
    std::int64_t total = 0;
    if (m_Inited && m_PatchFiles) {
        for (const PatchPtr& patch : *m_PatchFiles) total += patch->FileSize;
    }
    return total;
}

int OVPatchManager::GetTotalFileCount() const {
    return m_Inited && m_PatchFiles ? static_cast<int>(m_PatchFiles->size()) : 0;
}

std::string OVPatchManager::GetPackageName() const { return m_Inited ? m_CfgName : std::string(); }

// An index outside the list gives null, as does a list that was never loaded.
OVPatchManager::PatchPtr OVPatchManager::GetPatchInfo(int index) const {
    if (!m_PatchFiles || index < 0 || index >= static_cast<int>(m_PatchFiles->size())) return nullptr;
    return (*m_PatchFiles)[static_cast<std::size_t>(index)];
}

OVPatchManager::PatchPtr OVPatchManager::GetPatchInfo(const std::string& name) const {
    if (name.empty() || !m_PatchFiles) return nullptr;
    for (const PatchPtr& patch : *m_PatchFiles) {
        if (patch->FileName == name) return patch;
    }
    return nullptr;
}

// Looks for the package that contains the file, not the one named so; with several, the first in
// list order wins.
OVPatchManager::PatchPtr OVPatchManager::GetPatchInfoByFileName(const std::string& name) const {
    if (!m_PatchFiles) return nullptr;
    for (const PatchPtr& patch : *m_PatchFiles) {
        if (patch->ContainFile(name)) return patch;
    }
    return nullptr;
}

// The name is given without its ending: "town" looks for the package "town.patch". Only for the
// type "scene" is it then also searched among the files the packages contain.
OVPatchManager::PatchPtr OVPatchManager::FindPackage(const std::string& name, const std::string& type) const {
    if (name.empty()) return nullptr;
    if (PatchPtr patch = GetPatchInfo(name + ".patch")) return patch;
    if (type == "scene") return GetPatchInfoByFileName(name);
    return nullptr;
}

OVPatchManager::QueryPatchState OVPatchManager::GetPatchQueryState(const std::string& name,
                                                                   const std::string& type) const {
    const PatchPtr patch = FindPackage(name, type);
    if (!patch) return QueryPatchState::NotPatch;
    if (patch->State == FileState::WaitDownload) return QueryPatchState::WaitDownload;
    if (patch->State == FileState::Downloaded) return QueryPatchState::Downloaded;
    // The remaining states, from the speed test to the unzip, all show as Downloading to the
    // scripts.
    return QueryPatchState::Downloading;
}

// Moves a waiting package to the front. True means it is now the current one or already was; an
// unknown, finished or otherwise busy package gives false and changes nothing.
bool OVPatchManager::StickyPatch(const std::string& name, const std::string& type) {
    const PatchPtr patch = FindPackage(name, type);
    if (!patch) return false;
    if (patch == m_CurPatch) return true;
    if (patch->State != FileState::WaitDownload) return false;
    // Called before the switch, while `m_CurPatch` is still the old package, so its download or
    // retry wait ends and it can be picked up again later.
    StopDownloading();
    m_CurPatch = patch;
    return true;
}

// Reads both files again, then overrides the finished marks with WaitDownload and saves. The
// user's flags are loaded from the record before it is rewritten, so they survive. `m_Running` is
// not touched.
void OVPatchManager::ReDownloadRes() {
    m_Inited = false;
    Init();
    if (m_PatchFiles) {
        for (const PatchPtr& patch : *m_PatchFiles) {
            patch->State = FileState::WaitDownload;
            patch->AlreadyDownloadedSize = 0;
        }
    }
    SaveDownloadedFilesInfo();
}

// ---------------------------------------------------------------- files

void OVPatchManager::ParsePatchInfo() {
    const std::string text = OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath(PatchInfoFile));
    if (text.empty()) {
        Log().LogError("ParsePatchInfo Failed! PatchInfoFile doesn't exist or file is empty!");
        return;
    }
    pugi::xml_document doc;
    const bool loaded = static_cast<bool>(doc.load_string(text.c_str()));
    const pugi::xml_node root = loaded ? doc.document_element() : pugi::xml_node();
    if (!root) {
        Log().LogError("ParsePatchInfo Failed! PatchInfoFile Has no node!");
        return;
    }

    // Everything is read first and taken over only when the whole file is usable.
    std::vector<std::string> urls;
    auto packages = std::make_shared<std::vector<PatchPtr>>();
    // The present values serve as defaults for elements the file does not contain.
    std::string version = mPackageVersion;
    std::string cfgName = m_CfgName;
    bool forceDelete = mForceDelete;
    bool useVersionPolicy = mUseVersionPolicy;
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string name = child.name();
        const std::string value = child.text().get();
        if (name == "url") {
            urls.push_back(value);
        } else if (name == "version") {
            version = value;
        } else if (name == "ForceDelete") {
            std::int32_t flag = 0;
            if (!engine::NumberParse::TryParseInt32(value, flag)) {
                Log().LogError("ParsePatchInfo Failed! ForceDelete is not a number: {0}", value);
                return;
            }
            forceDelete = flag > 0;
            // The mere presence of ForceDelete turns the version comparison off. With the value 0
            // the record of finished packages is then read; with 1 it is ignored and the packages
            // start as not downloaded.
            useVersionPolicy = false;
            Log().LogInfo("ParsePatchInfo mForceDelete={0},mUseVersionPolicy={1}", forceDelete, useVersionPolicy);
        } else if (name == "name") {
            cfgName = value;
        } else if (name == "package") {
            auto patch = std::make_shared<PatchDownloadInfo>();
            for (const pugi::xml_node item : child.children()) {
                if (item.type() != pugi::node_element) continue;
                const std::string tag = item.name();
                const std::string text = item.text().get();
                if (tag == "PatchName") {
                    patch->FileName = text;
                } else if (tag == "MD5") {
                    patch->MD5 = text;
                } else if (tag == "PatchTitle") {
                    patch->ShowText = text;
                } else if (tag == "Size") {
                    if (!engine::NumberParse::TryParseInt64(text, patch->FileSize)) {
                        Log().LogError("ParsePatchInfo Failed! Size is not a number: {0}", text);
                        // One unreadable size rejects the whole file and leaves the previous list
                        // in place, unlike a refused name, which costs only its own package.
                        return;
                    }
                } else if (tag == "Type") {
                    patch->FileType = text;
                } else if (tag == "File") {
                    patch->AddFile(text);
                }
            }
            // The name becomes a file in the patch folder: only a plain file name is accepted.
            if (!OVUpdateFiles::IsPlainFileName(patch->FileName)) {
                Log().LogError("ParsePatchInfo refused package! PatchName: {0}", patch->FileName);
                continue;
            }
            // A partial archive left from an earlier run counts as progress from the start.
            patch->AlreadyDownloadedSize = OVUpdateFiles::FileLength(patch->GetPatchFilePath());
            packages->push_back(std::move(patch));
        }
    }
    m_urls = std::move(urls);
    m_PatchFiles = std::move(packages);
    mPackageVersion = version;
    m_CfgName = cfgName;
    mForceDelete = forceDelete;
    mUseVersionPolicy = useVersionPolicy;
}

// Restores the user's flags and marks recorded packages as Downloaded. The first three lines are
// read by position, each checked for its key; a missing or unreadable one keeps the current flag.
void OVPatchManager::LoadDownloadedFilesInfo() {
    if (!m_PatchFiles) {
        Log().LogError("OVPatchManager.LoadDownloadedFilesInfo m_PatchFiles == null");
        return;
    }
    const std::string path = OVArchiveManager::GetWritablePath(DownloadedFileListFile);
    if (!OVUpdateFiles::IsFile(path)) {
        Log().LogError("OVPatchManager.LoadDownloadedFilesInfo {0} not exist", path);
        return;
    }
    const std::vector<std::string> lines = engine::TextUtil::SplitLines(OVArchiveManager::LoadXMLString(path));
    if (lines.size() > 0) {
        ReadFlagLine(lines[0], "DownloadWithoutWifi", m_DownloadWithoutWifi,
                     "OVPatchManager.LoadDownloadedFilesInfo Cant Read DownloadWithoutWifi");
    }
    if (lines.size() > 1) {
        Log().LogInfo("OVPatchManager.LoadDownloadedFilesInfo line={0}", lines[1]);
        ReadFlagLine(lines[1], "DownloadWithoutSpeedLimit", m_DownloadWithoutSpeedLimit,
                     "OVPatchManager.LoadDownloadedFilesInfo Cant Read DownloadWithoutSpeedLimit");
    }
    if (lines.size() > 2) {
        ReadFlagLine(lines[2], "PauseByUser", m_PauseByUser,
                     "OVPatchManager.LoadDownloadedFilesInfo Cant Read PauseByUser");
    }
    if (lines.size() <= 3) return;
    // Package names begin at the fifth line, index 4. A record without the version line has them
    // from index 3, and `mForceDelete` alone then decides whether they are read.
    std::size_t first = 4;
    bool versionMatches = false;
    if (!lines[3].starts_with("DownloadVersion")) {
        Log().LogInfo("OVPatchManager.LoadDownloadedFilesInfo DownloadVersion is not exist ");
        mUseVersionPolicy = false;
        first = 3;
    } else {
        const std::vector<std::string> fields = engine::TextUtil::SplitBlanks(lines[3]);
        // Needs exactly two fields, so a version that is empty or contains blanks does not match.
        versionMatches = fields.size() == 2 && fields[1] == mPackageVersion;
    }
    // Under the version policy, a record of version 1.2 is ignored when the configuration says
    // 1.3, and the packages are downloaded again. Without the policy only `mForceDelete` blocks
    // it.
    const bool read = mUseVersionPolicy ? versionMatches : !mForceDelete;
    if (!read) return;
    for (std::size_t i = first; i < lines.size(); ++i) {
        for (const PatchPtr& patch : *m_PatchFiles) {
            // Names that are no longer in the package list match nothing and disappear with the
            // next save.
            if (patch->FileName == lines[i]) {
                patch->State = FileState::Downloaded;
                // The archive was deleted after its unzip, so its length on disk says nothing; the
                // full size keeps the total progress right.
                patch->AlreadyDownloadedSize = patch->FileSize;
            }
        }
    }
}

// Writes the lines in the order `LoadDownloadedFilesInfo` expects by position; a change to one
// needs the same change in the other.
void OVPatchManager::SaveDownloadedFilesInfo() {
    if (!m_PatchFiles) {
        Log().LogError("OVPatchManager.SaveDownloadedFilesInfo m_PatchFiles == null");
        return;
    }
    const std::string path = OVArchiveManager::GetWritablePath(DownloadedFileListFile);
    std::error_code ec;
    // An error here is not examined; if the folder is missing, the write below fails and is
    // logged.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string content;
    content += std::string("DownloadWithoutWifi ") + (m_DownloadWithoutWifi ? "1" : "0") + "\n";
    content += std::string("DownloadWithoutSpeedLimit ") + (m_DownloadWithoutSpeedLimit ? "1" : "0") + "\n";
    content += std::string("PauseByUser ") + (m_PauseByUser ? "1" : "0") + "\n";
    content += "DownloadVersion " + mPackageVersion + "\n";
    for (const PatchPtr& patch : *m_PatchFiles) {
        // Unfinished packages need no entry: `ParsePatchInfo` finds their progress from the length
        // of the partial file.
        if (patch->State != FileState::Downloaded) continue;
        Log().LogError("OVPatchManager.SaveDownloadedFilesInfo line == {0}", patch->FileName);
        content += patch->FileName + "\n";
    }
    std::string error;
    if (!OVUpdateFiles::ReplaceFile(path, content, error)) {
        Log().LogError("OVPatchManager.SaveDownloadedFilesInfo write failed! File: {0}, {1}", path, error);
    }
}
