#pragma once
// The start-up updater: brings the installed game data up to date before the client starts.
//
// One pass: read "gameconfig/localinfo.xml", speed-test the numbered content servers and take the
// fastest, download "server.cfg", "announcement.cfg" (each to "{name}tmp", header-checked, then
// copied over the real file) and "updateinfo.xml", compare the local resource version with the
// server's, and when it is behind query the package's size, maybe ask the player, download the
// package with resume, check its MD5, unzip it into the update folder and move the package's
// "localinfo.xmltmp" over "localinfo.xml". Passes repeat, one package each, until the local
// version is current. Every failure ends at the error prompt of the update dialog, where the
// player enters the game with the data present or quits.
//
// The boot calls CheckUpdated once per frame until it returns 0 (US_Finished). Everything runs on
// the main thread: CheckUpdated first runs the download manager's Update, whose completions call
// back into ChangeState and the other callbacks; the package's MD5 is computed on the main thread.
//
// Downloaded data are not trusted: the package name must be a plain file name, the package must
// raise the version, and a package without its "localinfo.xml" ends the pass with
// UE_ProcessPatchFailed instead of repeating. The MD5 catches corrupted transfers, not tampering.

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>

#include "update/OVUpdateConfig.h"

class OVAutoUpdate {
public:
    enum class UpdateState : int {
        US_Finished = 0,
        US_Init = 1,
        US_Start = 2,
        US_SpeedTest = 3,
        US_DownloadingServerList = 4,
        US_DownloadingAnnouncement = 5,
        US_DownloadingUpdateInfo = 6,
        US_QueryPatchSize = 7,
        US_WaitForComfirm = 8,
        US_DownloadingPatch = 9,
        US_ProcessPatch = 10,
        US_WaitForErrorComfirm = 11,
    };

    enum class UpdateError : int {
        UE_None = 0,
        UE_Unknown = 1,
        UE_InitFailed = 2,
        UE_GetPlatformFailed = 3,
        UE_ParseLocalInfoFailed = 4,
        UE_DownloadServerlistFailed = 5,
        UE_DownloadAnnouncementFailed = 6,
        UE_DownloadUpdateInfoFailed = 7,
        UE_QueryPatchSizeFailed = 8,
        UE_DownloadPatchFailed = 9,
        UE_ProcessPatchFailed = 10,
        UE_CheckFileFailed = 11,
        UE_InitNetworkFailed = 12,
        UE_SpeedTestFailed = 13,
    };

    using MultiCdnLocalInfo = OVUpdateConfig::MultiCdnLocalInfo;

    static constexpr const char* LocalInfoFile = OVUpdateConfig::LocalInfoFile;
    static constexpr const char* LocalInfoTempFile = OVUpdateConfig::LocalInfoTempFile;
    static constexpr const char* ServerListFile = OVUpdateConfig::ServerListFile;
    static constexpr const char* ServerListTempFile = OVUpdateConfig::ServerListTempFile;
    static constexpr const char* AnnouncementFile = OVUpdateConfig::AnnouncementFile;
    static constexpr const char* AnnouncementTempFile = OVUpdateConfig::AnnouncementTempFile;
    static constexpr const char* UpdateInfoFile = OVUpdateConfig::UpdateInfoFile;
    static constexpr float MaxAutoDownloadedSize = 31457280.0f;  // 30 MiB over carrier data without asking
    static constexpr int MaxDownloadRetryCount = 5;
    static constexpr int MaxSpeedTestRetryCount = 2;

    static OVAutoUpdate& Instance();

    // The per-frame driver; answers the state after the step (0 once finished).
    int CheckUpdated();

    UpdateState CurState() const { return m_State; }
    UpdateError GetLastError() const { return m_error; }
    int GetCurVersion() const { return m_Config.m_iCurVersion; }
    int GetUpdateVersion() const { return m_Config.m_iUpdateVersion; }
    // Publisher id read at the start of the update (0 before).
    int GetPlatform() const { return m_Platform; }
    std::int64_t GetPatchSize() const { return m_PatchSize; }
    // Package bytes received by the running download plus what was on disk when it was queued.
    std::int64_t GetDownloaded() const;
    // Current length of the package file on disk, 0 when there is none.
    std::int64_t GetDownloadedPatchSize() const;
    // Unzipped bytes over the archive's size while unzipping (1 for an empty archive), else 0.
    float GetUnzipPercent() const;

    bool GetIOSReview() const { return m_bIOSReview; }
    void SetIOSReview(bool review);
    bool GetAndroidReview() const { return m_bAndroidReview; }
    void SetAndroidReview(bool review);

    // The player accepted the download; in US_WaitForComfirm it starts at once.
    void ComfirmDownload();
    // The player's answer to the error prompt: enter the game (true) or quit. Only an update
    // waiting at the error prompt takes an answer.
    void ComfirmError(bool forceEnter);
    void Reset() { m_State = UpdateState::US_Start; }

    // Completion of every configuration and package download; `taskId` is not used.
    void ChangeState(bool canDoNext, int taskId = 0);
    void OnSpeedTestCallback(int delay, bool success);
    void OnQueryPatchSizeCallback(std::int64_t size, bool success);

    // Progress analytics of the package download and unzip (publisher 20 only).
    void talkingDataDownload(bool finished);
    void talkingDataUnzip(bool finished);

    // MD5 as 32 upper-case hexadecimal digits, two per byte in byte order (compared
    // case-sensitively with the update information's). Data are hashed in large chunks.
    static std::string CreateMD5Hash(std::istream& stream);
    // Of a file; nullopt with "CreateMD5, cant find patch file! File: {0}" when it is missing or
    // "CreateMD5 open file failed! File: {0}" when it cannot be opened or read.
    static std::optional<std::string> CreateMD5Hash(const std::string& path);
    static std::string CreateMD5Hash(std::span<const std::uint8_t> bytes);

    // SDK command 1008 with "kochava|", "facebook|" and "firebase|" before the event, in order.
    void SdkLogEvent(const std::string& eventName);
    // "patched.txt" exists in the writable folder and can be read.
    bool IsPatchDownloaded();

    static const char* StateName(UpdateState state);
    static const char* ErrorName(UpdateError error);

    // ---- for tests and diagnostics
    const OVUpdateConfig& Config() const { return m_Config; }
    const std::string& PatchFilePath() const { return m_Config.m_strPatchFilePath; }
    int DownloadRetryCount() const { return m_nDownloadRetryCount; }
    int DownloadXmlRetryCount() const { return m_nDownloadXmlRetryCount; }
    int OptimalCdnIndex() const { return m_MultiCdnOptimalIndex; }
    bool ComfirmDownloadAllowed() const { return m_bComfirmDownload; }
    // What "localhost" in update addresses becomes (a build setting; 127.0.0.1 by default).
    void SetLanTestAddress(std::string address) { m_Config.m_strLanTestAddress = std::move(address); }
    // A fresh updater at US_Init (the process-wide counts included).
    void ResetForTests();

private:
    OVAutoUpdate();

    void StepInit();
    void StepStart();
    void StepProcessPatch();
    void StepSpeedTest();
    void DecideVersion();
    void StartPatchDownload();
    bool ProcessPatch();
    void RetryDownloadPatch(bool resume);
    void Fail(UpdateError error);
    bool CopyDownloaded(const std::string& src, const std::string& dst, const char* what);
    // Moves the package's local information into place; false (with the error set) when the
    // package left none or did not raise the version.
    bool ApplyPackageLocalInfo();
    void ReportProgress(float progress, float& last, const char* milestone, const std::array<const char*, 12>& events,
                        const char* lastMilestone, const char* lastEvent);
    void DelectDir(const std::string& root);
    void Talk(const std::string& milestone);
    void LogEvent(const std::string& event);

    UpdateState m_State = UpdateState::US_Init;
    int m_Platform = 0;
    OVUpdateConfig m_Config;  // addresses, versions, package and paths read from the update files
    std::int64_t m_PatchSize = 0;
    bool m_bComfirmDownload = true;
    std::int64_t m_dPatchAlreadyDownloaded = 0;
    int m_nDownloadRetryCount = 0;
    int m_nDownloadXmlRetryCount = 0;
    bool m_bIOSReview = false;
    bool m_bAndroidReview = false;
    int m_nSpeedTestCdnIndex = 0;
    int m_nSpeedTestRetryCount = 0;
    int m_MultiCdnOptimalIndex = 1;
    UpdateError m_error = UpdateError::UE_None;
    float talkingdatadownloadpercent = 0;
    float talkingdataunzippercent = 0;
    // The iPhone clears its update folder for a big version once per process, so a package that
    // carries the flag in its own local information cannot undo itself pass after pass.
    bool m_bBigVersionCleared = false;

    static const std::array<const char*, 12> kvDownloadString;
    static const std::array<const char*, 12> kvUnzipString;
};
