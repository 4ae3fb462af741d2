/*
 * Drives the update as a state machine: read the local version, time the download addresses, fetch
 * server list, announcement and update info, then fetch, check and unpack a package. CheckUpdated
 * runs once per frame and acts in the init, start and unpack states; the other steps advance when
 * a download, a size query or the user's answer calls ChangeState, which reads the result
 * according to m_State. An applied package leads back to US_Start, so packages are taken one by
 * one until the version is no longer behind. Failures that are not retried end in
 * US_WaitForErrorComfirm, with m_error deciding what ComfirmError may do.
 */
#include "update/OVAutoUpdate.h"

#include <openssl/evp.h>

#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pugixml.hpp>
#include <system_error>
#include <vector>

#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "engine/text/NumberParse.h"
#include "platform/PathGuard.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"
#include "resources/ZipFile.h"
#include "ui/OVUIAutoUpdate.h"
#include "update/OVAutoUpdateString.h"
#include "update/OVDownloadManager.h"
#include "update/OVUpdateFiles.h"

namespace fs = std::filesystem;

namespace {

using RP = PlatformHelper::RuntimePlatform;
using State = OVAutoUpdate::UpdateState;
using Error = OVAutoUpdate::UpdateError;

constexpr int kLogEventCommand = 1008;

OVLogManager& Log() { return OVLogManager::Instance(); }

// Without a platform bridge the program counts as the Windows editor, which IsDesktop accepts, so
// both review flags can be set there.
RP Runtime() {
    PlatformHelper* bridge = PlatformHelper::Instance();
    return bridge ? bridge->GetRuntimePlatform() : RP::WindowsEditor;
}

bool IsDesktop(RP p) { return p == RP::WindowsPlayer || p == RP::WindowsEditor || p == RP::WindowsRelease; }

engine::NetworkReachability Reachability() { return engine::Application::internetReachability(); }

// The downloads that ChangeState repeats itself under one shared counter; the package has its own
// retry in RetryDownloadPatch.
bool IsConfigDownload(State state) {
    return state == State::US_DownloadingServerList || state == State::US_DownloadingAnnouncement ||
           state == State::US_DownloadingUpdateInfo;
}

// The version the local information at `path` gives for this publisher's element; nullopt when
// the file, the element or a numeric version is missing.
std::optional<int> ReadLocalInfoVersion(const std::string& path, const std::string& tag) {
    const std::string text = OVArchiveManager::LoadXMLString(path);
    if (text.empty()) return std::nullopt;
    pugi::xml_document doc;
    if (!doc.load_string(text.c_str())) return std::nullopt;
    const pugi::xml_node local = doc.document_element().child(tag.c_str());
    if (!local) return std::nullopt;
    const pugi::xml_node version = local.child("version");
    std::int32_t value = 0;
    if (!version || !engine::NumberParse::TryParseInt32(version.text().get(), value)) return std::nullopt;
    return value;
}

}  // namespace

// The index is the progress in tenths, so passing 30 % sends entry 3. ReportProgress reads entries
// 1 to 9 only; the tenth step is passed in separately as lastEvent, and ProcessPatch sends the
// text of entry 11 itself once the package is verified.
const std::array<const char*, 12> OVAutoUpdate::kvDownloadString = {
    "", "kv|259", "kv|260", "kv|89", "kv|261", "kv|90", "kv|262", "kv|263", "kv|240", "kv|91", "kv|264", "kv|92"};
// Indexed like kvDownloadString; the text of entry 11 is sent by StepProcessPatch after a
// successful unzip.
const std::array<const char*, 12> OVAutoUpdate::kvUnzipString = {
    "", "kv|265", "kv|266", "kv|267", "kv|268", "kv|269", "kv|270", "kv|271", "kv|272", "kv|273", "kv|274", "kv|275"};

// The callbacks given to the download manager capture `this`, so they rely on this one object
// staying at its address for the whole run.
OVAutoUpdate& OVAutoUpdate::Instance() {
    static OVAutoUpdate s_instance;
    return s_instance;
}

// The hook captures nothing and looks up the dialog only when called, so it stays valid when
// ResetForTests assigns a new object over this one.
OVAutoUpdate::OVAutoUpdate() {
    m_Config.onStopSplash = [] { OVUIAutoUpdate::Instance().StopSplash(); };
}

// Overwrites the object in place, so its address, which pending callbacks hold, does not change.
// Only the LAN test address outlives the reset.
void OVAutoUpdate::ResetForTests() {
    const std::string lan = m_Config.m_strLanTestAddress;
    *this = OVAutoUpdate();
    m_Config.m_strLanTestAddress = lan;
}

const char* OVAutoUpdate::StateName(UpdateState state) {
    switch (state) {
        case State::US_Finished:
            return "US_Finished";
        case State::US_Init:
            return "US_Init";
        case State::US_Start:
            return "US_Start";
        case State::US_SpeedTest:
            return "US_SpeedTest";
        case State::US_DownloadingServerList:
            return "US_DownloadingServerList";
        case State::US_DownloadingAnnouncement:
            return "US_DownloadingAnnouncement";
        case State::US_DownloadingUpdateInfo:
            return "US_DownloadingUpdateInfo";
        case State::US_QueryPatchSize:
            return "US_QueryPatchSize";
        case State::US_WaitForComfirm:
            return "US_WaitForComfirm";
        case State::US_DownloadingPatch:
            return "US_DownloadingPatch";
        case State::US_ProcessPatch:
            return "US_ProcessPatch";
        case State::US_WaitForErrorComfirm:
            return "US_WaitForErrorComfirm";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new state is not listed.
    return "Unknown";
}

// The texts do more than fill the log: ChangeState sends them on platform 107 as the last part of
// an event.
const char* OVAutoUpdate::ErrorName(UpdateError error) {
    switch (error) {
        case Error::UE_None:
            return "UE_None";
        case Error::UE_Unknown:
            return "UE_Unknown";
        case Error::UE_InitFailed:
            return "UE_InitFailed";
        case Error::UE_GetPlatformFailed:
            return "UE_GetPlatformFailed";
        case Error::UE_ParseLocalInfoFailed:
            return "UE_ParseLocalInfoFailed";
        case Error::UE_DownloadServerlistFailed:
            return "UE_DownloadServerlistFailed";
        case Error::UE_DownloadAnnouncementFailed:
            return "UE_DownloadAnnouncementFailed";
        case Error::UE_DownloadUpdateInfoFailed:
            return "UE_DownloadUpdateInfoFailed";
        case Error::UE_QueryPatchSizeFailed:
            return "UE_QueryPatchSizeFailed";
        case Error::UE_DownloadPatchFailed:
            return "UE_DownloadPatchFailed";
        case Error::UE_ProcessPatchFailed:
            return "UE_ProcessPatchFailed";
        case Error::UE_CheckFileFailed:
            return "UE_CheckFileFailed";
        case Error::UE_InitNetworkFailed:
            return "UE_InitNetworkFailed";
        case Error::UE_SpeedTestFailed:
            return "UE_SpeedTestFailed";
    }
    return "Unknown";
}

void OVAutoUpdate::Talk(const std::string& milestone) {
    if (PlatformHelper* bridge = PlatformHelper::Instance()) bridge->OnTalkingDataEvent(milestone);
}

void OVAutoUpdate::LogEvent(const std::string& event) {
    if (PlatformHelper* bridge = PlatformHelper::Instance()) bridge->SdkCommand(kLogEventCommand, event);
}

// State and error are set together because ComfirmError takes an answer only in this state and
// chooses its reaction by m_error.
void OVAutoUpdate::Fail(UpdateError error) {
    m_error = error;
    m_State = State::US_WaitForErrorComfirm;
}

// ---------------------------------------------------------------- per-frame driver

int OVAutoUpdate::CheckUpdated() {
    // Downloads are pumped before m_State is read, so a completion delivered during this call is
    // already acted on in the same frame.
    OVDownloadManager::Instance().Update();
    const int state = static_cast<int>(m_State);
    // The range check relies on US_WaitForErrorComfirm having the highest value; a state added
    // behind it would be rejected here.
    if (state < 0 || state > static_cast<int>(State::US_WaitForErrorComfirm)) {
        Log().LogError("There is an error state in updating! {0}", state);
        return state;
    }
    try {
        switch (m_State) {
            case State::US_Init:
                StepInit();
                break;
            case State::US_Start:
                StepStart();
                break;
            case State::US_ProcessPatch:
                StepProcessPatch();
                break;
            // The remaining states wait for a callback or for the dialog and need nothing per
            // frame.
            default:
                break;
        }
    } catch (const std::exception& e) {
        // The update never stops on an exception: it ends at the error prompt.
        Log().LogError("OVAutoUpdate.CheckUpdated Exception: {0} in state: {1}", e.what(), StateName(m_State));
        Fail(Error::UE_Unknown);
    }
    return static_cast<int>(m_State);
}

// The string table comes first because the platform error below already reads from it. The network
// is tested last: after a network error the user resumes at US_Start, not here, so the platform
// must be known by then.
void OVAutoUpdate::StepInit() {
    m_nDownloadRetryCount = 0;
    m_error = Error::UE_None;
    Talk("qe_update_check|first_open");
    if (!OVAutoUpdateString::Instance().Init()) {
        Fail(Error::UE_InitFailed);
        return;
    }
    try {
        PlatformHelper* bridge = PlatformHelper::Instance();
        // Thrown so that a missing bridge and a failing GetPlatformId end in the same handler.
        if (!bridge) throw std::runtime_error("no platform bridge");
        m_Platform = bridge->GetPlatformId();
    } catch (const std::exception& e) {
        Log().LogError("OVAutoUpdate.CheckUpdated, cant convert platform! Platform: {0}, Exception: {1}",
                       OVAutoUpdateString::Instance().GetString("Platform"), e.what());
        Fail(Error::UE_GetPlatformFailed);
        return;
    }
    m_Config.m_Platform = m_Platform;
    if (Reachability() != engine::NetworkReachability::NotReachable) {
        m_State = State::US_Start;
    } else {
        Log().LogError("OVAutoUpdate.CheckUpdated, network is not reachable");
        Fail(Error::UE_InitNetworkFailed);
    }
}

// Begins each pass, both the first one and the one after every applied package. The address list
// is emptied before parsing so that no delay measured in an earlier pass is left in it.
void OVAutoUpdate::StepStart() {
    m_nDownloadRetryCount = 0;
    m_error = Error::UE_None;
    m_Config.m_MultiCdnLocalInfoList.clear();
    bool parsed = m_Config.ParseLocalInfo();
    // On iOS a big version empties the update folder and parses again, since the first result may
    // rest on files that are now gone. The flag is set before the deletion and limits it to one
    // time; otherwise a later pass could wipe what a package has just unpacked.
    if (parsed && m_Config.m_bBigVersion && Runtime() == RP::IPhonePlayer && !m_bBigVersionCleared) {
        m_bBigVersionCleared = true;
        const std::string root = OVArchiveManager::GetUpdatePath("");
        Log().LogInfo("IOS big version, delete old caches, Dir: {0}", root);
        DelectDir(root);
        m_Config.m_MultiCdnLocalInfoList.clear();
        parsed = m_Config.ParseLocalInfo();
    }
    if (!parsed) {
        Log().LogError("Parse local info failed, update stopped!");
        Fail(Error::UE_ParseLocalInfoFailed);
        return;
    }
    m_State = State::US_SpeedTest;
    // No download is pending yet, so the first speed test has to be started by hand; from then on
    // the callbacks keep the chain going.
    ChangeState(true);
}

// Empties the folder but keeps the folder itself. The first entry that cannot be removed ends the
// loop; this is only logged, and StepStart goes on to parse.
void OVAutoUpdate::DelectDir(const std::string& root) {
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) {
        Log().LogError("OVAutoUpdate.DelectDir delete dst dir filed! Not Exist: {0}", root);
        return;
    }
    try {
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    } catch (const std::exception& e) {
        Log().LogError("OVAutoUpdate.DelectDir delete dir filed! Exception: {0}", e.what());
    }
}

// Polled each frame after ProcessPatch has started the unzip, and returns at once while it is
// still running.
void OVAutoUpdate::StepProcessPatch() {
    if (OVZip::ZipFile::Unzipping()) return;
    const std::string& patch = m_Config.m_strPatchFilePath;
    if (!OVZip::ZipFile::UnzipSuccess()) {
        Log().LogError("OVAutoUpdate.CheckUpdated UnzipFile Failed! File: {0}", patch);
        Fail(Error::UE_ProcessPatchFailed);
        return;
    }
    Talk("Update_4UnzipPatchFinish");
    if (m_Platform == 20) {
        Talk("Update_UnzipPatchFinish");
        LogEvent("kv|275");
    }
    // Sends the progress steps not reported yet, up to the last one, even if the unzip ended
    // between two reports.
    talkingDataUnzip(true);
    Log().LogError("OVAutoUpdate.CheckUpdated UnzipFile Success! File: {0}", patch);
    // On failure ApplyPackageLocalInfo has already set the error state, so only success changes
    // the state here.
    const bool applied = ApplyPackageLocalInfo();
    if (applied) {
        m_State = State::US_Start;
        // StepSpeedTest measures addresses only while this index is below the list size. Left at
        // its old end value, it would let the next pass choose among addresses that were never
        // timed.
        m_nSpeedTestCdnIndex = 0;
        m_nSpeedTestRetryCount = 0;
        m_Config.m_MultiCdnLocalInfoList.clear();
    }
    // The package is unpacked either way; keeping it would only unpack it again next time.
    std::string error;
    if (!OVUpdateFiles::DeleteFile(patch, error)) {
        Log().LogError("OVAutoUpdate.CheckUpdated UnzipFile Delete File failed : {0}", error);
    }
}

// Puts the local information from the package in place of the live one, as the last step of an
// update. It is taken only if its version is above the current one: with version 12 installed, 13
// is accepted, while 12, 11 or an unreadable version is refused.
bool OVAutoUpdate::ApplyPackageLocalInfo() {
    const std::string temp = OVArchiveManager::GetUpdatePath(LocalInfoTempFile);
    const std::string live = OVArchiveManager::GetUpdatePath(LocalInfoFile);
    if (!OVUpdateFiles::IsFile(temp)) {
        Log().LogError("OVAutoUpdate.CheckUpdated, patch has no local info! File: {0}", temp);
        Fail(Error::UE_ProcessPatchFailed);
        return false;
    }
    std::string error;
    const std::optional<int> version = ReadLocalInfoVersion(temp, m_Config.LocalInfoTag());
    if (!version || *version <= m_Config.m_iCurVersion) {
        // A package that does not raise the version would be fetched again pass after pass.
        Log().LogError("OVAutoUpdate.CheckUpdated, patch did not raise the version! Version: {0}, patch version: {1}",
                       m_Config.m_iCurVersion, version ? std::to_string(*version) : std::string("none"));
        OVUpdateFiles::DeleteFile(temp, error);
        Fail(Error::UE_ProcessPatchFailed);
        return false;
    }
    std::error_code ec;
    // Copied first and deleted afterwards, so a failed copy still leaves the temporary file on
    // disk. The overload with the error code reports failure without throwing.
    fs::copy_file(temp, live, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        Log().LogError("OVAutoUpdate.CheckUpdated copy local info failed! Exception: {0} Src: {1} Dst: {2}",
                       ec.message(), temp, live);
        Fail(Error::UE_ProcessPatchFailed);
        return false;
    }
    // The result is ignored because the live file is already written, and ProcessPatch removes a
    // leftover before the next unzip.
    OVUpdateFiles::DeleteFile(temp, error);
    return true;
}

// ---------------------------------------------------------------- completions

void OVAutoUpdate::ChangeState(bool canDoNext, int taskId) {
    (void)taskId;
    try {
        // False means that the work the current state was waiting for has failed. Configuration
        // downloads are repeated, the package goes to RetryDownloadPatch, and the rest end at the
        // error prompt.
        if (!canDoNext) {
            Log().LogError("Some error in State: {0}, Update Stopped!", StateName(m_State));
            // The counter is shared by the three files. With a maximum of 3, retries start at
            // counts 0, 1 and 2; if the server list uses two of them, one is left for the
            // announcement and the update info together.
            if (IsConfigDownload(m_State) && m_nDownloadXmlRetryCount <= MaxDownloadRetryCount - 1) {
                ++m_nDownloadXmlRetryCount;
                OVDownloadManager& downloads = OVDownloadManager::Instance();
                auto callback = [this](bool success, int id) { ChangeState(success, id); };
                if (m_State == State::US_DownloadingServerList) {
                    downloads.AddDownloadFile(m_Config.m_strServerListUrl, m_Config.m_strServerListTempPath, false,
                                              callback);
                    Log().LogInfo("retry {0} US_DownloadingServerList ", m_nDownloadXmlRetryCount);
                } else if (m_State == State::US_DownloadingAnnouncement) {
                    downloads.AddDownloadFile(m_Config.m_strAnnouncementUrl, m_Config.m_strAnnouncementTempPath, false,
                                              callback);
                    Log().LogInfo("retry {0} US_DownloadingAnnouncement ", m_nDownloadXmlRetryCount);
                } else {
                    downloads.AddDownloadFile(m_Config.m_strUpdateInfoUrl, m_Config.m_strUpdateInfoPath, false,
                                              callback);
                    Log().LogInfo("retry {0} US_DownloadingUpdateInfo ", m_nDownloadXmlRetryCount);
                }
                // m_State is unchanged, so the repeated download reports back to the same case.
                return;
            }
            const State was = m_State;
            // Must be set before the switch: RetryDownloadPatch may move the state back to
            // US_DownloadingPatch, and setting it afterwards would cancel that retry.
            m_State = State::US_WaitForErrorComfirm;
            switch (was) {
                case State::US_SpeedTest:
                    m_error = Error::UE_SpeedTestFailed;
                    break;
                case State::US_DownloadingServerList:
                    m_error = Error::UE_DownloadServerlistFailed;
                    break;
                case State::US_DownloadingAnnouncement:
                    m_error = Error::UE_DownloadAnnouncementFailed;
                    break;
                case State::US_DownloadingUpdateInfo:
                    m_error = Error::UE_DownloadUpdateInfoFailed;
                    break;
                case State::US_QueryPatchSize:
                    m_error = Error::UE_QueryPatchSizeFailed;
                    break;
                case State::US_DownloadingPatch:
                    // The transfer broke off, so the bytes already on disk are kept and the
                    // download resumes behind them.
                    RetryDownloadPatch(true);
                    break;
                // A late failure must not replace the error the user is being asked about.
                case State::US_WaitForErrorComfirm:
                    break;
                default:
                    m_error = Error::UE_Unknown;
                    break;
            }
            if (m_Platform == 107) LogEvent(std::string("varnu|failedallfiles|") + ErrorName(m_error));
            return;
        }

        OVDownloadManager& downloads = OVDownloadManager::Instance();
        // The same callback serves every step, as m_State alone tells what a completion means. A
        // request must therefore not complete inside AddDownloadFile: the state is changed after
        // that call, so the completion would be judged by the old state.
        auto callback = [this](bool success, int id) { ChangeState(success, id); };
        switch (m_State) {
            case State::US_SpeedTest:
                StepSpeedTest();
                break;
            case State::US_DownloadingServerList:
                // The download goes to a temporary path and is checked before it replaces the live
                // list, so a rejected file leaves the earlier one untouched.
                if (!OVUpdateConfig::CheckFile(m_Config.m_strServerListTempPath)) {
                    Log().LogError("Check download file failed, update stopped! File: {0}",
                                   m_Config.m_strServerListTempPath);
                    Fail(Error::UE_CheckFileFailed);
                    return;
                }
                // CopyDownloaded has already called Fail when it returns false, so leaving is
                // enough.
                if (!CopyDownloaded(m_Config.m_strServerListTempPath, m_Config.m_strServerListPath, "serverlist"))
                    return;
                m_Config.ParseServerListInfo();
                // The flags from the list pass through the setters, which drop them on other
                // platforms. This has to happen before DecideVersion, where the iOS flag can end
                // the update.
                SetIOSReview(m_Config.m_bIOSReview);
                SetAndroidReview(m_Config.m_bAndroidReview);
                downloads.AddDownloadFile(m_Config.m_strAnnouncementUrl, m_Config.m_strAnnouncementTempPath, false,
                                          callback);
                m_State = State::US_DownloadingAnnouncement;
                break;
            case State::US_DownloadingAnnouncement:
                if (!OVUpdateConfig::CheckFile(m_Config.m_strAnnouncementTempPath)) {
                    Log().LogError("Check download file failed, update stopped! File: {0}",
                                   m_Config.m_strAnnouncementTempPath);
                    Fail(Error::UE_CheckFileFailed);
                    return;
                }
                if (!CopyDownloaded(m_Config.m_strAnnouncementTempPath, m_Config.m_strAnnouncementPath,
                                    "announcement")) {
                    return;
                }
                downloads.AddDownloadFile(m_Config.m_strUpdateInfoUrl, m_Config.m_strUpdateInfoPath, false, callback);
                // From here on, progress counts no package bytes until StartPatchDownload or a
                // retry sets the figure again.
                m_dPatchAlreadyDownloaded = 0;
                m_State = State::US_DownloadingUpdateInfo;
                break;
            case State::US_DownloadingUpdateInfo:
                DecideVersion();
                break;
            case State::US_QueryPatchSize:
                // The waiting state is entered even when no answer is needed; with the flag set,
                // StartPatchDownload leaves it again at once.
                m_State = State::US_WaitForComfirm;
                if (m_bComfirmDownload) {
                    if (m_Platform == 107) LogEvent("varnu|autodownload");
                    StartPatchDownload();
                }
                break;
            case State::US_WaitForComfirm:
                // Reached through ComfirmDownload, once the user has agreed.
                StartPatchDownload();
                break;
            case State::US_DownloadingPatch:
                // True means the unzip has been started, not finished; StepProcessPatch waits for
                // its end.
                if (ProcessPatch()) {
                    m_State = State::US_ProcessPatch;
                } else {
                    Log().LogError("Process patch failed!, update stopped!");
                    // The complete file was refused, so it is deleted and fetched from the start.
                    // Resuming would keep the wrong bytes.
                    RetryDownloadPatch(false);
                }
                break;
            case State::US_WaitForErrorComfirm:
                // The network error is the only one with a way back into the update; ComfirmError
                // calls this once the network is reachable.
                if (m_error == Error::UE_InitNetworkFailed) {
                    m_State = State::US_Start;
                } else {
                    Log().LogError("Error State: {0}", StateName(m_State));
                }
                break;
            default:
                Log().LogError("Error State: {0}", StateName(m_State));
                break;
        }
    } catch (const std::exception& e) {
        Log().LogError("OVAutoUpdate.ChangeState Exception: {0} in state: {1}", e.what(), StateName(m_State));
        Fail(Error::UE_Unknown);
    }
}

bool OVAutoUpdate::CopyDownloaded(const std::string& src, const std::string& dst, const char* what) {
    std::error_code ec;
    // An error here is dropped on purpose, because a folder that is really missing makes the copy
    // below fail, and that is reported.
    fs::create_directories(fs::path(dst).parent_path(), ec);
    ec.clear();
    fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        // `what` is joined into the format string itself, so the placeholders still match the
        // three arguments.
        Log().LogError(
            std::string("OVAutoUpdate.ChangeState copy temp ") + what + " failed! Exception: {0} Src: {1} Dst: {2}",
            ec.message(), src, dst);
        Fail(Error::UE_Unknown);
        return false;
    }
    return true;
}

// Handles one address per call. Each call starts a test and returns, OnSpeedTestCallback leads
// back here, and only the call after the last test makes the choice.
void OVAutoUpdate::StepSpeedTest() {
    std::vector<MultiCdnLocalInfo>& servers = m_Config.m_MultiCdnLocalInfoList;
    if (m_nSpeedTestCdnIndex < static_cast<int>(servers.size())) {
        const std::string url = servers[static_cast<std::size_t>(m_nSpeedTestCdnIndex)].strUpdateInfoUrl;
        // Moved on before the request, which is why OnSpeedTestCallback stores its result at the
        // index minus one.
        ++m_nSpeedTestCdnIndex;
        OVDownloadManager::Instance().TestUrlSpeed(
            url, [this](int delay, bool success) { OnSpeedTestCallback(delay, success); });
        return;
    }
    if (!servers.empty()) {
        int chosen = -1;
        for (int i = 0; i < static_cast<int>(servers.size()); ++i) {
            const int delay = servers[static_cast<std::size_t>(i)].iDelay;
            // Picks the smallest positive delay; zero or less counts as no result. With delays -1,
            // 80, 50, 0 the choice goes from entry 0 to 1 to 2 and stays there. If no delay is
            // positive, each entry replaces the one before and the last is chosen.
            if (chosen < 0 || servers[static_cast<std::size_t>(chosen)].iDelay <= 0 ||
                (delay > 0 && delay < servers[static_cast<std::size_t>(chosen)].iDelay)) {
                chosen = i;
            }
        }
        const MultiCdnLocalInfo& best = servers[static_cast<std::size_t>(chosen)];
        // Counted from 1; ProcessPatch reports it in an event on platform 107.
        m_MultiCdnOptimalIndex = chosen + 1;
        m_Config.m_strUpdateInfoUrl = best.strUpdateInfoUrl;
        m_Config.m_strServerListUrl = best.strServerListUrl;
        m_Config.m_strAnnouncementUrl = best.strAnnouncementUrl;
        // With no usable delay the download is still tried from the chosen address. Only when the
        // count exceeds the maximum does the failure path end the pass with UE_SpeedTestFailed.
        if (best.iDelay <= 0) {
            ++m_nSpeedTestRetryCount;
            if (m_nSpeedTestRetryCount > MaxSpeedTestRetryCount) {
                ChangeState(false);
                return;
            }
        }
    }
    // If the list is empty, the addresses already in m_Config are used as they are.
    OVDownloadManager::Instance().AddDownloadFile(m_Config.m_strServerListUrl, m_Config.m_strServerListTempPath, false,
                                                  [this](bool success, int id) { ChangeState(success, id); });
    m_dPatchAlreadyDownloaded = 0;
    m_State = State::US_DownloadingServerList;
}

void OVAutoUpdate::OnSpeedTestCallback(int delay, bool success) {
    Log().LogError("OnSpeedTestCallback cdnIndex : {0} delay: {1} success: {2}", m_nSpeedTestCdnIndex, delay, success);
    std::vector<MultiCdnLocalInfo>& servers = m_Config.m_MultiCdnLocalInfoList;
    // After the second test was started the index is 2, so its result belongs to entry 1. The
    // bounds check drops a result that no longer has an entry.
    const int index = m_nSpeedTestCdnIndex - 1;
    if (index >= 0 && index < static_cast<int>(servers.size())) servers[static_cast<std::size_t>(index)].iDelay = delay;
    // Passes true even for a failed test, so that one dead address does not stop the others from
    // being timed; the stored delay carries the verdict.
    ChangeState(true);
}

void OVAutoUpdate::DecideVersion() {
    if (!m_Config.ParseUpdateInfo()) {
        Log().LogError("Parse Update Info failed, update stopped!");
        Fail(Error::UE_CheckFileFailed);
        return;
    }
    if (m_Platform == 20) {
        Talk("Update_CheckVersion");
        LogEvent("kv|93");
    }
    // Equal versions also finish, so 12 against 12 downloads nothing. An iOS review ends the
    // update as well, except on platform 107.
    if (m_Config.m_iCurVersion >= m_Config.m_iUpdateVersion || (GetIOSReview() && m_Platform != 107)) {
        m_State = State::US_Finished;
        return;
    }
    // The package name comes from the server and names a file in the update folder: anything but
    // a plain file name is refused before a byte is written or deleted.
    if (!OVUpdateFiles::IsPlainFileName(m_Config.m_strPatchFile)) {
        Log().LogError("OVAutoUpdate.ParseUpdateInfo, patch name refused! PatchName: {0}", m_Config.m_strPatchFile);
        Log().LogError("Parse Update Info failed, update stopped!");
        Fail(Error::UE_CheckFileFailed);
        return;
    }
    // Tried before any download, since a complete package may still be on disk from an earlier
    // run. A partial file fails the hash check but is not deleted, so StartPatchDownload can
    // resume it.
    if (ProcessPatch()) {
        m_State = State::US_ProcessPatch;
        return;
    }
    if (m_Platform == 20) {
        Talk("Update_DownloadPatchTip");
        LogEvent("kv|88");
    }
    OVDownloadManager::Instance().QueryFileSize(
        m_Config.m_strPatchUrl, [this](std::int64_t size, bool success) { OnQueryPatchSizeCallback(size, success); });
    m_State = State::US_QueryPatchSize;
}

void OVAutoUpdate::OnQueryPatchSizeCallback(std::int64_t size, bool success) {
    m_PatchSize = size;
    // Compares only the part still to be fetched: a package of 50 MB with 45 MB on disk counts as
    // 5 MB. Above the limit on mobile data, platform 107 waits for the user's answer; in all other
    // cases the download starts by itself.
    if (Reachability() == engine::NetworkReachability::ReachableViaCarrierDataNetwork &&
        static_cast<float>(size - GetDownloadedPatchSize()) > MaxAutoDownloadedSize) {
        m_bComfirmDownload = m_Platform != 107;
    } else {
        m_bComfirmDownload = true;
    }
    // A failed query ends in UE_QueryPatchSizeFailed, whatever the flag above says.
    ChangeState(success);
}

void OVAutoUpdate::StartPatchDownload() {
    Talk("Update_3DownloadPatchStart");
    if (m_Platform == 20) {
        Talk("Update_DownloadPatchStart");
        LogEvent("facebook|StartDownload");
        LogEvent("appsflyer|StartDownload");
        LogEvent("firebase|StartDownload");
    }
    OVDownloadManager::Instance().AddDownloadFile(m_Config.m_strPatchUrl, m_Config.m_strPatchFilePath, true,
                                                  [this](bool success, int id) { ChangeState(success, id); });
    // Remembers what earlier attempts left on disk, so that GetDownloaded does not begin at zero
    // for a resumed package.
    m_dPatchAlreadyDownloaded = GetDownloadedPatchSize();
    m_State = State::US_DownloadingPatch;
}

// Verifies the package and starts unpacking it. It serves both a file found on disk and a fresh
// download, and returns false without deleting the package, leaving the caller to choose between
// resuming and starting over.
bool OVAutoUpdate::ProcessPatch() {
    const std::string& path = m_Config.m_strPatchFilePath;
    if (!OVUpdateFiles::IsFile(path)) {
        Log().LogError("OVAutoUpdate.ProcessPatch, cant find patch file! File: {0}", path);
        return false;
    }
    std::string hash;
    {
        // The inner block closes the file before it is unpacked, or deleted by RetryDownloadPatch;
        // Windows can refuse to delete a file that is still open.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Log().LogError("OVAutoUpdate.ProcessPatch open file failed! File: {0}", path);
            return false;
        }
        hash = CreateMD5Hash(in);
        // The end of the file is normal here; only bad() shows that reading broke off and the hash
        // covers part of the data.
        if (in.bad()) {
            Log().LogError("OVAutoUpdate.ProcessPatch open file failed! File: {0}", path);
            return false;
        }
    }
    // An exact text comparison: CreateMD5Hash writes capital hex digits, so the expected value
    // must use capitals too, as \"3F\" and \"3f\" would differ.
    if (hash != m_Config.m_strPatchMD5) {
        Log().LogError("OVAutoUpdate.ProcessPatch, compare md5 failed! Download file MD5: {0}, updateinfo md5: {1}",
                       hash, m_Config.m_strPatchMD5);
        return false;
    }
    // Completes the download steps in the statistics, also when the package was already on disk.
    talkingDataDownload(true);
    if (m_Platform == 20) {
        LogEvent("facebook|FinishDownload");
        LogEvent("appsflyer|FinishDownload");
        LogEvent("firebase|FinishDownload");
        Talk("Update_DownloadPatchFinish");
        LogEvent("kv|92");
        Talk("Update_UnzipPatchStart");
        LogEvent("kv|94");
    } else if (m_Platform == 107) {
        LogEvent("varnu|address" + std::to_string(m_MultiCdnOptimalIndex));
    }
    // Only what this package brings may be moved into place after the unzip.
    std::string error;
    const std::string staleLocalInfo = OVArchiveManager::GetUpdatePath(LocalInfoTempFile);
    if (!OVUpdateFiles::DeleteFile(staleLocalInfo, error)) {
        Log().LogError("OVAutoUpdate.ProcessPatch, cant delete old local info! File: {0}, {1}", staleLocalInfo, error);
        return false;
    }
    // Entry names are read as UTF-8 by the zip helper.
    return OVZip::ZipFile::UnZip(path, OVArchiveManager::GetUpdatePath(""));
}

// Repeats the package download, with resume after a broken transfer and without it after a refused
// file. Both kinds share one count, which each new pass sets to zero: with a maximum of 3, the
// fourth failure gives UE_DownloadPatchFailed.
void OVAutoUpdate::RetryDownloadPatch(bool resume) {
    if (m_nDownloadRetryCount >= MaxDownloadRetryCount) {
        Fail(Error::UE_DownloadPatchFailed);
        return;
    }
    Log().LogError("Process patch failed!, retry update {0}!", m_nDownloadRetryCount);
    const std::string& path = m_Config.m_strPatchFilePath;
    if (resume) {
        m_dPatchAlreadyDownloaded = GetDownloadedPatchSize();
    } else {
        std::string error;
        if (!OVUpdateFiles::DeleteFile(path, error)) {
            Log().LogError("Delete patch failed!, {0}!", error);
            // Without the deletion the new download would meet the refused file, so the update
            // stops here instead.
            Fail(Error::UE_DownloadPatchFailed);
            return;
        }
        m_dPatchAlreadyDownloaded = 0;
    }
    OVDownloadManager::Instance().AddDownloadFile(m_Config.m_strPatchUrl, path, resume,
                                                  [this](bool success, int id) { ChangeState(success, id); });
    // Replaces the error state that ChangeState sets before calling this after a broken transfer.
    m_State = State::US_DownloadingPatch;
    ++m_nDownloadRetryCount;
}

// ---------------------------------------------------------------- answers of the dialog

void OVAutoUpdate::ComfirmDownload() {
    // An answer given outside the waiting state only sets the flag, and OnQueryPatchSizeCallback
    // sets it anew when the size arrives.
    m_bComfirmDownload = true;
    if (m_State == State::US_WaitForComfirm) ChangeState(true);
}

void OVAutoUpdate::ComfirmError(bool forceEnter) {
    // A stray answer must not end a running update.
    if (m_State != State::US_WaitForErrorComfirm) return;
    if (!forceEnter) {
        Log().LogError("OVAutoUpdate.ComfirmError user quit with error: {0} in state: {1}", ErrorName(m_error),
                       StateName(m_State));
        engine::Application::Quit();
        return;
    }
    Log().LogError("OVAutoUpdate.ComfirmError user force enter with error: {0} in state: {1}", ErrorName(m_error),
                   StateName(m_State));
    // Entering by force after any other error skips the rest of the update. The server list is
    // parsed here because the failure may have come before the step that normally does it.
    if (m_error != Error::UE_InitNetworkFailed) {
        m_Config.ParseServerListInfo();
        SetIOSReview(m_Config.m_bIOSReview);
        SetAndroidReview(m_Config.m_bAndroidReview);
        m_State = State::US_Finished;
    } else if (Reachability() != engine::NetworkReachability::NotReachable) {
        ChangeState(true);
    }
}

// ---------------------------------------------------------------- queries

std::int64_t OVAutoUpdate::GetDownloaded() const {
    // With 30 MB on disk at the start and 10 MB counted by the manager since, the result is 40 MB.
    return OVDownloadManager::Instance().GetDownloadedSize() + m_dPatchAlreadyDownloaded;
}

std::int64_t OVAutoUpdate::GetDownloadedPatchSize() const {
    return OVUpdateFiles::FileLength(m_Config.m_strPatchFilePath);
}

// Gives a fraction from 0 to 1, not a percentage. It is 0 again once the unzip has ended, which is
// why talkingDataUnzip sets 1 itself when finished. An archive with nothing to unpack counts as
// complete and avoids dividing by zero.
float OVAutoUpdate::GetUnzipPercent() const {
    if (!OVZip::ZipFile::Unzipping()) return 0.0f;
    const std::int64_t need = OVZip::ZipFile::NeedUnzippedSize();
    if (need == 0) return 1.0f;
    return static_cast<float>(static_cast<double>(OVZip::ZipFile::UnzippedSize()) / static_cast<double>(need));
}

// The flag holds only on iOS itself or on a desktop, so a list that sets it does not affect
// Android players.
void OVAutoUpdate::SetIOSReview(bool review) {
    const RP p = Runtime();
    m_bIOSReview = review && (p == RP::IPhonePlayer || IsDesktop(p));
}

void OVAutoUpdate::SetAndroidReview(bool review) {
    const RP p = Runtime();
    m_bAndroidReview = review && (p == RP::Android || IsDesktop(p));
}

// ---------------------------------------------------------------- analytics

void OVAutoUpdate::talkingDataDownload(bool finished) {
    if (m_Platform != 20) return;
    float progress = 1.0f;
    if (!finished) {
        // Before the size is known, the progress is 0 rather than a division by zero.
        progress = m_PatchSize > 0
                       ? static_cast<float>(static_cast<double>(GetDownloaded()) / static_cast<double>(m_PatchSize))
                       : 0.0f;
    }
    ReportProgress(progress, talkingdatadownloadpercent, "Update_DownloadPatch", kvDownloadString,
                   "Update_DownloadPatch99", "kv|264");
}

void OVAutoUpdate::talkingDataUnzip(bool finished) {
    if (m_Platform != 20) return;
    const float progress = finished ? 1.0f : GetUnzipPercent();
    ReportProgress(progress, talkingdataunzippercent, "Update_UnzipPatch", kvUnzipString, "Update_UnzipPatch99",
                   "kv|274");
}

// Reports each tenth passed since the last call, and stores the new progress in `last`. From 0 to
// 0.34 it sends 10, 20 and 30; a following 0.36 rounds to 4 and sends 40. Both ends are rounded
// alike, so no tenth is skipped or sent twice.
void OVAutoUpdate::ReportProgress(float progress, float& last, const char* milestone,
                                  const std::array<const char*, 12>& events, const char* lastMilestone,
                                  const char* lastEvent) {
    // Written as a negation so that a progress that is not a number is dropped too, along with one
    // that stands still or falls.
    if (!(progress > last)) return;
    // Halves round to even, as the default rounding mode does.
    const int from = static_cast<int>(std::nearbyint(last * 10.0f));
    const int to = static_cast<int>(std::nearbyint(progress * 10.0f));
    for (int t = from + 1; t <= to; ++t) {
        // Step 0 has no event, and step 10 uses the separate texts, whose milestone ends in 99
        // instead of 100.
        if (t >= 1 && t <= 9) {
            Talk(std::string(milestone) + std::to_string(10 * t));
            LogEvent(events[static_cast<std::size_t>(t)]);
        } else if (t == 10) {
            Talk(lastMilestone);
            LogEvent(lastEvent);
        }
    }
    last = progress;
}

// ---------------------------------------------------------------- boot helpers

void OVAutoUpdate::SdkLogEvent(const std::string& eventName) {
    // One call sends three events: the name \"start\" goes out as \"kochava|start\",
    // \"facebook|start\" and \"firebase|start\".
    for (const char* channel : {"kochava|", "facebook|", "firebase|"}) LogEvent(channel + eventName);
}

// Only tests that the marker file exists and can be opened; its content is not read.
bool OVAutoUpdate::IsPatchDownloaded() {
    const std::string path = OVArchiveManager::GetWritablePath("patched.txt");
    if (!OVUpdateFiles::IsFile(path)) return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// ---------------------------------------------------------------- MD5 text

namespace {

// Files are hashed in pieces of 1 MiB, so memory use does not grow with the package.
constexpr std::size_t kMd5Chunk = 1 << 20;

// Owns one OpenSSL digest context. The first failing call clears `ok`, later updates do nothing,
// and Hex returns an empty text, so callers need not check each step. Copying is forbidden because
// two objects would free the same context.
struct Md5Context {
    Md5Context() : ctx(EVP_MD_CTX_new()) { ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1; }
    // OpenSSL accepts null here, so a failed allocation needs no extra test.
    ~Md5Context() { EVP_MD_CTX_free(ctx); }
    Md5Context(const Md5Context&) = delete;
    Md5Context& operator=(const Md5Context&) = delete;

    void Update(const void* data, std::size_t n) {
        if (ok && n > 0) ok = EVP_DigestUpdate(ctx, data, n) == 1;
    }
    // Ends the digest, so it can be called only once per object and no data may follow.
    std::string Hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!ok || EVP_DigestFinal_ex(ctx, digest, &length) != 1) return "";
        static const char* digits = "0123456789ABCDEF";
        std::string out;
        out.reserve(length * 2);
        for (unsigned int i = 0; i < length; ++i) {
            // The high half comes first: the byte 0x3F becomes \"3F\", and the 16 bytes of an MD5
            // give 32 characters.
            out += digits[digest[i] >> 4];
            out += digits[digest[i] & 0x0F];
        }
        return out;
    }

    EVP_MD_CTX* ctx;
    bool ok = false;
};

}  // namespace

// Reads from the current position to the end. A short last read sets the end and fail flags but
// gcount still gives its bytes: 2.5 MiB arrive as 1, 1 and 0.5 MiB. A read error also just ends
// the loop, so the caller has to test bad() afterwards.
std::string OVAutoUpdate::CreateMD5Hash(std::istream& stream) {
    Md5Context md5;
    std::vector<char> buffer(kMd5Chunk);
    while (stream) {
        stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        md5.Update(buffer.data(), static_cast<std::size_t>(stream.gcount()));
    }
    return md5.Hex();
}

// Returns nullopt when the file is missing, cannot be opened or breaks off while being read, so a
// hash of partial data is not passed on.
std::optional<std::string> OVAutoUpdate::CreateMD5Hash(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        OVLogManager::Instance().LogError("CreateMD5, cant find patch file! File: {0}", path);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        OVLogManager::Instance().LogError("CreateMD5 open file failed! File: {0}", path);
        return std::nullopt;
    }
    std::string hash = CreateMD5Hash(in);
    if (in.bad()) {
        OVLogManager::Instance().LogError("CreateMD5 open file failed! File: {0}", path);
        return std::nullopt;
    }
    return hash;
}

// An empty span is valid and gives the MD5 of no data, as Update skips a length of zero.
std::string OVAutoUpdate::CreateMD5Hash(std::span<const std::uint8_t> bytes) {
    Md5Context md5;
    md5.Update(bytes.data(), bytes.size());
    return md5.Hex();
}
