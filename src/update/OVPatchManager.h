#pragma once
// Background resource packages: while the game runs, the zip files listed in
// "gameconfig/package.xml" are fetched one at a time from the fastest listed content server,
// verified by MD5 and unzipped into the patch folder, where the data-path override order finds
// them. Which packages are done is kept across runs in "patchfiles/downloadedfiles.record" in the
// writable folder, with three user choices (download over carrier data, no speed limit, paused by
// the user).
//
// The boot starts it (Start(false)) and the main loop runs Update last in every frame. Steps are
// driven by the download manager's callbacks (main thread), the MD5 of the downloaded file on a
// background task whose result Update takes over on the main thread, and the zip helper's worker,
// which Update polls. A failed transfer is retried after 2 s of game time by a routine that acts
// only on the package it was started for; stopping the downloads cancels it.
//
// Package names come from a downloaded file: only plain file names are accepted, so nothing is
// written or deleted outside the patch folder. The MD5 catches corrupted transfers, not tampering.

#include <cstdint>
#include <functional>
#include <future>
#include <istream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

class OVPatchManager {
public:
    enum class PatchFileState : int {
        WaitDownload = 0,
        SpeedTest = 1,
        Downloading = 2,
        CalculatingMD5 = 3,
        Unzipping = 4,
        Downloaded = 5
    };
    enum class CalculateMD5State : int { None = 0, Calculating = 1, Success = 2, Failed = 3 };
    enum class QueryPatchState : int { NotPatch = 0, WaitDownload = 1, Downloading = 2, Downloaded = 3 };

    // One package of package.xml.
    class PatchDownloadInfo {
    public:
        std::string FileType;
        std::string FileName;  // also the name on the server and in the patch folder
        std::string MD5;       // 32 upper-case hexadecimal digits
        std::string ShowText;
        std::int64_t FileSize = 0;
        std::set<std::string> AllFiles;  // resource names the package contains
        PatchFileState State = PatchFileState::WaitDownload;
        CalculateMD5State MD5State = CalculateMD5State::None;
        int DownloadTaskId = 0;
        std::string BestUrl;
        std::int64_t AlreadyDownloadedSize = 0;
        int DownloadRetryCount = 0;

        std::string GetPatchFilePath() const;
        std::string GetPatchDownloadUrl() const { return BestUrl + FileName; }
        std::int64_t GetDownloadedSize() const;
        float GetPatchDownloadPercent() const;
        void AddFile(const std::string& name);
        bool ContainFile(const std::string& name) const;
    };
    using PatchPtr = std::shared_ptr<PatchDownloadInfo>;

    static constexpr const char* PatchInfoFile = "gameconfig/package.xml";
    static constexpr const char* DownloadedFileListFile = "patchfiles/downloadedfiles.record";
    static constexpr int MaxDownloadRetryCount = 5;
    static constexpr float WaitDownloadSeconds = 2.0f;  // game time before a retry

    static OVPatchManager& Instance();

    bool DownloadWithoutWifi() const { return m_DownloadWithoutWifi; }
    void SetDownloadWithoutWifi(bool on) { m_DownloadWithoutWifi = on; }
    bool DownloadWithoutSpeedLimit() const { return m_DownloadWithoutSpeedLimit; }
    void SetDownloadWithoutSpeedLimit(bool on) { m_DownloadWithoutSpeedLimit = on; }
    bool PauseByUser() const { return m_PauseByUser; }
    void SetPauseByUser(bool on) { m_PauseByUser = on; }

    // Once: reads package.xml, then the record.
    void Init();
    // Switches downloading on unless carrier data is the only network and it is not allowed, no
    // package is needed, or the user paused and this start is not the user's.
    void Start(bool manual);
    // Switches downloading off; a manual stop is kept as the user's pause.
    void Stop(bool manual);
    // The per-frame step of the main loop.
    void Update();

    bool IsRunning() const { return m_Running; }
    bool IsNeedPatch() const;
    bool IsNoPatchPackage() const;
    std::int64_t GetTotalDownloaded() const;
    std::int64_t GetAllFileSize() const;
    int GetTotalFileCount() const;
    std::string GetPackageName() const;
    PatchPtr GetPatchInfo(int index) const;
    PatchPtr GetPatchInfo(const std::string& name) const;
    PatchPtr GetPatchInfoByFileName(const std::string& name) const;
    // The package of a script name (name + ".patch", or for type "scene" one containing name).
    QueryPatchState GetPatchQueryState(const std::string& name, const std::string& type) const;
    // Makes a waiting package current; true also when it already is.
    bool StickyPatch(const std::string& name, const std::string& type);
    // Reads both files again and forgets every downloaded package.
    void ReDownloadRes();

    // The stream's MD5 (32 upper-case hexadecimal digits) on a background task; a read failure
    // surfaces as an exception from the future.
    static std::future<std::string> GetMD5HashAsync(std::shared_ptr<std::istream> stream);

    // Download callbacks.
    void ChangeState(bool canDoNext, int taskId);
    void OnSpeedTestCallback(int delay, bool success);

    // ---- for tests and diagnostics
    PatchPtr CurrentPatch() const { return m_CurPatch; }
    const std::vector<std::string>& Urls() const { return m_urls; }
    const std::string& PackageVersion() const { return mPackageVersion; }
    bool UseVersionPolicy() const { return mUseVersionPolicy; }
    bool ForceDelete() const { return mForceDelete; }
    bool IsInited() const { return m_Inited; }
    // How calls into the scripts are made; by default through the Lua host.
    using ScriptCaller = std::function<void(const std::string& functionName)>;
    void SetScriptCaller(ScriptCaller caller) { m_ScriptCaller = std::move(caller); }
    // Waits for running hashes and starts over with a fresh manager.
    void ResetForTests();

private:
    OVPatchManager();

    void ParsePatchInfo();
    void LoadDownloadedFilesInfo();
    void SaveDownloadedFilesInfo();
    void StopDownloading();
    void UpdateCurPatch();
    void StartSpeedTest(PatchDownloadInfo& patch);
    void QueueDownload(PatchDownloadInfo& patch, bool resume);
    void CalculateMD5(const PatchPtr& patch);
    void TakeOverHashes();
    void UnzipPatch();
    void FinishUnzip();
    void RetryDownloadPatch(bool bContinue);
    void StartRetry(bool bContinue);
    void CancelRetry();
    engine::Routine RetryRoutine(PatchPtr patch, bool bContinue, std::uint64_t generation);
    void OnRetryWaitOver(const PatchPtr& patch, bool bContinue, std::uint64_t generation);
    PatchPtr FindPackage(const std::string& name, const std::string& type) const;
    void CallScript(const std::string& functionName);

    bool m_DownloadWithoutWifi = true;
    bool m_DownloadWithoutSpeedLimit = true;
    bool m_PauseByUser = false;
    bool m_Inited = false;
    bool m_Running = false;
    std::vector<std::string> m_urls;
    std::shared_ptr<std::vector<PatchPtr>> m_PatchFiles;  // null when package.xml could not be read
    PatchPtr m_CurPatch;
    int m_CurCdnIndex = 0;
    std::vector<int> m_CurCdnDelay;
    std::string m_CfgName = "normal";
    std::string mPackageVersion;
    bool mUseVersionPolicy = true;
    bool mForceDelete = false;

    // A hash running on a background task, with the file it reads (closed on the main thread).
    struct HashJob {
        PatchPtr patch;
        std::shared_ptr<std::istream> file;
        std::future<std::string> result;
    };
    std::vector<HashJob> m_HashJobs;
    // The package the zip helper is unpacking for.
    PatchPtr m_UnzipOwner;
    // The package a retry routine waits for; the generation tells a cancelled routine apart.
    PatchPtr m_RetryPatch;
    std::uint64_t m_RetryGeneration = 0;
    ScriptCaller m_ScriptCaller;
};
