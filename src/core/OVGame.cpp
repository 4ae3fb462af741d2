/*
 * Drives the client from the engine's callbacks: start-up, first frame, update, late and fixed
 * update, pause, quit and native messages. OnStartUp sets up the bridges, log and timers; after
 * that OnUpdate advances m_State by at most one stage a frame until State_Game, where
 * UpdateMainLoop takes over. Managers are brought up in three groups, StartBeforeAutoUpdate,
 * StartClient and DelayStartClient, each waiting for the stage before it. Native text enters
 * through OnMessage and OnEventFromSdk; the latter also sets the consent flag that one boot stage
 * waits for. The frame callbacks log exceptions instead of passing them to the engine.
 */
#include "core/OVGame.h"

#include <charconv>
#include <vector>

#include "actors/OVActorLightManager.h"
#include "actors/OVActorManager.h"
#include "actors/OVCargoManager.h"
#include "actors/OVPub.h"
#include "camera/OVCameraManager.h"
#include "camera/OVCutSceneManager.h"
#include "camera/OVInputManager.h"
#include "core/OVDeviceManager.h"
#include "core/OVEventManager.h"
#include "core/OVInternalConfig.h"
#include "core/OVKeyCodeConfig.h"
#include "core/OVMemoryManager.h"
#include "core/OVSettings.h"
#include "core/OVTimerManager.h"
#include "core/OVUploadManager.h"
#include "effects/OVBulletManager.h"
#include "effects/OVDropManager.h"
#include "effects/OVEffectManager.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Screen.h"
#include "engine/core/Tick.h"
#include "engine/core/Time.h"
#include "network/OVLuaNetwork.h"
#include "network/OVNetwork.h"
#include "platform/HostSDKEnum.h"
#include "platform/HostSDKHelper.h"
#include "platform/PlatformHelper.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVAssetsRecord.h"
#include "resources/OVGameObjectPoolManager.h"
#include "scene/OVAudioManager.h"
#include "scene/OVPostProcessManager.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVScriptElapsedTimer.h"
#include "script/OVSimpleLogic.h"
#include "ui/OVUIAutoUpdate.h"
#include "ui/OVUILanguage.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIPocoLog.h"
#include "update/OVAutoUpdate.h"
#include "update/OVDownloadManager.h"
#include "update/OVPatchManager.h"
#include "update/OVUserConfig.h"
#include "voxel/OVVoxelEdit.h"
#include "voxel/OVVoxelManager.h"

namespace {

using EPlatformType = HostSDKEnum::EPlatformType;
using enum HostSDKEnum::EPlatformType;
using ESdkCommand = HostSDKEnum::ESdkCommand;
using ESdkEventFromSdk = HostSDKEnum::ESdkEventFromSdk;

constexpr EPlatformType kBeginEvents = HostSDKEnum::EPlatformType_BeginEvents;
constexpr EPlatformType kFirstOpenEvents = HostSDKEnum::EPlatformType_FirstOpenEvents;
constexpr EPlatformType kBiEvents = HostSDKEnum::EPlatformType_BiEvents;

// SdkCommand and ParseCode work with plain ints, so both enums are converted here before a call or
// a comparison.
constexpr int Code(ESdkCommand command) { return static_cast<int>(command); }
constexpr int Code(ESdkEventFromSdk event) { return static_cast<int>(event); }

// A missing key reads as 0 and means the first run; OnFirstFrame stores 1 under it.
constexpr const char* kFirstRunKey = "H3DFirst";

// Dereferences the instance without a check, so InitPlatformHelper must have run before anything
// here that asks for the publisher, the runtime or a milestone.
PlatformHelper& Bridge() { return *PlatformHelper::Instance(); }
EPlatformType Publisher() { return static_cast<EPlatformType>(Bridge().GetPlatformId()); }
PlatformHelper::RuntimePlatform RuntimePlatform() { return Bridge().GetRuntimePlatform(); }

void Talk(const char* milestone) { Bridge().OnTalkingDataEvent(milestone); }

// The result has at least one field, which lets ReadSdkEvent use fields[0] without a size check.
// Empty text gives one empty field, "12;en" gives "12" and "en", and "12;" gives "12" and an empty
// field.
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t pos = text.find(';', start);
        if (pos == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    return out;
}

// A signed 32-bit decimal number as the class library's lenient parse reads it
// (surrounding white space and a sign allowed); anything else counts as 0.
int ParseCode(const std::string& field) {
    std::size_t b = field.find_first_not_of(" \t\r\n");
    std::size_t e = field.find_last_not_of(" \t\r\n");
    // Text that is empty or all white space has no first character to keep; returning here also
    // keeps b and e valid for the view below.
    if (b == std::string::npos) return 0;
    std::string_view s(field.data() + b, e - b + 1);
    // std::from_chars accepts a leading minus but not a plus, so the plus is dropped first: " +42
    // " is read as 42.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole field must be a number. "12a" stops before the "a" and gives 0, and 3000000000
    // does not fit an int and gives 0 as well, so a caller cannot tell a bad field from a real 0.
    if (ec != std::errc() || ptr != s.data() + s.size()) return 0;
    return value;
}

}  // namespace

// Switches the frame counting in UpdateTick on; while it is false, sLastFps keeps the last rate
// that was measured.
bool OVGame::sFps = false;
std::int64_t OVGame::sLastFps = 0;

OVGame& OVGame::Instance() {
    static OVGame s_instance;
    return s_instance;
}

void OVGame::ErrorInfo(std::string_view format, std::span<const engine::FormatArg> args) {
    OVLogManager::Instance().LogError(format, args);
}

void OVGame::InitPlatform() { PlatformHelper::InitPlatformHelper(); }
void OVGame::InitHostSDK() { HostSDKHelper::InitHostSDKHelper(); }

// The text goes to the bridge unchanged; callers put the receiving channel before the "|"
// themselves, as in "varnu|client_start".
void OVGame::LogEvent(const char* text) { Bridge().SdkCommand(Code(ESdkCommand::LogEvent), text); }

// ---------------------------------------------------------------- start-up

void OVGame::OnStartUp() {
    // An exception in one step is logged and the steps after it are skipped, so the order matters:
    // the bridges come before the log because OVFileLog asks PlatformHelper for its writable
    // folder.
    try {
        engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
        // The bridge's own SDK events (the simulated voice-room answers) come
        // back through the native entry, unless a test listens in its place.
        if (!PlatformHelper::HasSdkEventSink()) {
            // Installed before the bridge is initialised, so that an event raised during its
            // set-up already has a receiver.
            PlatformHelper::SetSdkEventSink([](const std::string& text) { OVGame::Instance().OnEventFromSdk(text); });
        }
        PlatformHelper::InitPlatformHelper();
        HostSDKHelper::InitHostSDKHelper();
        OVLogManager::Instance().Init();
        OVAssetsRecord::Instance().Init();
        OVUIPocoLog::Instance().Init();
        OVTimerManager::Instance().Init();
        OVDeviceManager::Instance().Init();
        // The handler is kept in a member because OnApplicationQuit needs the same one to
        // unsubscribe.
        m_SceneLoadedHandler = [this](engine::Scene& scene, engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); };
        engine::SceneManager::sceneLoaded() += m_SceneLoadedHandler;
    } catch (...) {
        OVLogManager::Instance().LogError(
            engine::Format("Client Start Exception: {0}", OVLogManager::DescribeException(std::current_exception())));
    }
}

void OVGame::OnSceneLoaded(engine::Scene&, engine::LoadSceneMode) {
    OVMemoryManager::Instance().OnSceneLoaded();
    OVUIManager::Instance().OnSceneLoaded();
}

void OVGame::OnFirstFrame() {
    const EPlatformType platform = Publisher();
    if (platform == EPlatformType_Varnu) LogEvent("varnu|client_start");
    // The milestones in this block are meant for one launch per installation; those below it go
    // out on every launch.
    if (engine::PlayerPrefs::GetInt(kFirstRunKey, 0) == 0) {
        Talk("H3D_1MonoStartFirst");
        if (platform == kFirstOpenEvents) {
            LogEvent("facebook|Firstopen");
            LogEvent("appsflyer|Firstopen");
            LogEvent("firebase|Firstopen");
            LogEvent("kv|258");
        } else if (platform == kBiEvents) {
            LogEvent("appsflyer|GameStart");
        } else if (platform == EPlatformType_VietnamQE) {
            LogEvent("vietnam|complete_registration");
        } else if (platform == EPlatformType_Varnu) {
            LogEvent("varnu|playopeninganimation");
        }
        // Written after the milestones, so a launch that breaks off before this point still counts
        // as a first run next time. Save stores the mark at once instead of leaving it to a later
        // write.
        engine::PlayerPrefs::SetInt(kFirstRunKey, 1);
        engine::PlayerPrefs::Save();
    }
    if (platform == kBiEvents) LogEvent("bi|Launch");
    Talk("H3D_1MonoStart");
}

// ---------------------------------------------------------------- per frame

void OVGame::OnUpdate() {
    try {
        OVScriptElapsedTimer::Instance().Start("Total", LuaElapsedSampleType::Update);
        // The state is tested once per frame. When DelayStartClient switches to State_Game inside
        // UpdateState, the main loop therefore starts with the next frame.
        if (m_State == GameState::State_Game) {
            UpdateMainLoop();
        } else {
            UpdateState();
        }
        // Timers run after the frame's work and in every state, so they also tick during the boot.
        OVTimerManager::Instance().DoUpdate(engine::Time::deltaTime());
        OVScriptElapsedTimer::Instance().Stop("Total", LuaElapsedSampleType::Update);
    } catch (...) {
        // The next frame goes on from whatever state m_State had reached when the exception was
        // thrown.
        OVLogManager::Instance().LogError(
            engine::Format("Client Update Exception: {0}", OVLogManager::DescribeException(std::current_exception())));
    }
}

// Keeps dialogs and asset loading moving during the boot, when UpdateMainLoop does not run yet.
// The UI comes before the assets, as it does there.
void OVGame::UIAndAssetStep() {
    OVUIManager::Instance().Update();
    OVAssetsManager::Instance().Update();
}

// Runs one case per call, along the path Init, InitSDK, InitLoad, Update, Start, Game. A case that
// breaks without setting m_State is tried again next frame, which is how the boot waits without
// blocking.
void OVGame::UpdateState() {
    const EPlatformType platform = Publisher();
    switch (m_State) {
        case GameState::State_Init:
            // Asked again each frame until it answers true.
            if (Bridge().CheckUpdate()) {
                m_State = GameState::State_InitSDK;
                Talk("H3D_2InitSDK");
            }
            // Sent on each frame spent in this state, the last one included. The answer comes back
            // through OnEventFromSdk, and ReadSdkEvent stores it in mSDKSystemLanguage.
            if (platform == EPlatformType_Varnu) Bridge().SdkCommand(Code(ESdkCommand::GetSDKSystemLanguage), "");
            break;

        case GameState::State_InitSDK:
            // On an iPhone this publisher's SDK must not start before the player has agreed to the
            // privacy terms. ReadSdkEvent sets the flag when the consent event arrives; until then
            // neither the SDK nor the managers below are started.
            if (platform == EPlatformType_Halvenrode &&
                RuntimePlatform() == PlatformHelper::RuntimePlatform::IPhonePlayer && !mIsAgreePrivcy) {
                break;
            }
            Bridge().InitSDK();
            Bridge().EnterHost();
            OVKeyCodeConfig::Instance().Init();
            StartBeforeAutoUpdate();
            m_State = GameState::State_InitLoad;
            UIAndAssetStep();
            break;

        case GameState::State_InitLoad:
            OVUIManager::Instance().BeginEventSystem();
            UIAndAssetStep();
            // Holds the boot here until the asset manager reports that it is idle, so the update
            // screen is not shown before the work requested by the early managers is done.
            if (OVAssetsManager::Instance().IsIdle()) {
                m_State = GameState::State_Update;
                Talk("H3D_3UpdateStart");
                // Reported only when there is still a patch to download.
                if (platform == kBeginEvents && !OVAutoUpdate::Instance().IsPatchDownloaded()) {
                    OVAutoUpdate::Instance().SdkLogEvent("resource_begin");
                }
                if (platform == kBiEvents) LogEvent("bi|InstallStart");
                if (platform == EPlatformType_VietnamQE) LogEvent("vietnam|cdn_start");
                if (platform == EPlatformType_Varnu) LogEvent("varnu|startupdatingclient");
                // Read before the update screen is shown, so the flag is set by the time
                // State_Update begins to check for updates.
                UseTestServer = OVUserConfig::Instance().IsTestServer();
                OVUIAutoUpdate::Instance().SetShow(true);
            }
            break;

        case GameState::State_Update: {
            // Two conditions must hold before the update check is asked at all: the update screen
            // is up and the language check has finished.
            if (!OVUIAutoUpdate::Instance().IsShow() || !OVUILanguage::Instance().GetFinishCheckLanguage()) break;
            const auto runtime = RuntimePlatform();
            // A true answer from CheckUpdated keeps the boot in this state. In the Windows editor
            // and player the condition is already false before that call, so the check is not made
            // and the boot goes straight on.
            if (runtime != PlatformHelper::RuntimePlatform::WindowsEditor &&
                runtime != PlatformHelper::RuntimePlatform::WindowsPlayer && OVAutoUpdate::Instance().CheckUpdated()) {
                break;
            }
            // Set before StartClient runs, so the managers it starts already see State_Start, and
            // an exception among them does not bring this case back next frame.
            m_State = GameState::State_Start;
            Talk("H3D_4UpdateFinish");
            Talk("qe_loading_start|first_open");
            if (platform == kBiEvents) {
                LogEvent("bi|InstallFinish");
                LogEvent("bi|LoadStart");
            }
            if (platform == EPlatformType_VietnamQE) LogEvent("vietnam|cdn_complete");
            if (platform == EPlatformType_Varnu) LogEvent("varnu|endupdate");
            StartClient();
            UIAndAssetStep();
            break;
        }

        case GameState::State_Start:
            UIAndAssetStep();
            // ResourcePrepared is looked at after the UI and asset step, so a flag raised by that
            // step is acted on in the same frame. DelayStartClient then leaves this state, which
            // ends the polling.
            if (OVUIManager::Instance().ResourcePrepared) {
                Talk("H3D_5ResFinish");
                Talk("qe_loading_end|first_open");
                DelayStartClient();
            }
            break;

        // Nothing to do: OnUpdate calls UpdateMainLoop in this state instead.
        case GameState::State_Game:
            break;
    }
}

// Brings up what the update screen needs, before any update has been applied. Assets and UI get
// only their PreInit here; the asset manager's Init waits for StartClient and the dialogs wait for
// DelayStartClient.
void OVGame::StartBeforeAutoUpdate() {
    OVUILanguage::Instance().PreInit();
    OVInputManager::Instance().Init();
    OVSettings::Instance().Init();
    OVCameraManager::Instance().Init();
    OVAssetsManager::Instance().PreInit();
    OVUIManager::Instance().PreInit();
}

// Runs once the update stage is over. The script manager is only initialised here; its Start waits
// until the UI resources are prepared.
void OVGame::StartClient() {
    OVEffectManager::Instance().Init();
    OVSceneManager::Instance().Init();
    OVInternalConfig::Instance().Init();
    OVAssetsManager::Instance().Init();
    OVActorManager::Instance().Init();
    OVLuaScripteManager::Instance().Init();
    OVVoxelManager::Instance().Init();
    OVSimpleLogic::Instance().Init();
}

// The object pools and dialogs are set up before the scripts start, so script code can count on
// both from its first call.
void OVGame::DelayStartClient() {
    OVGameObjectPoolManager::Instance().Init();
    OVUIManager::Instance().InitAllUIDlgs();
    OVLuaScripteManager::Instance().Start();
    OVPatchManager::Instance().Start(false);
    // Set after all the steps above have returned, so UpdateMainLoop does not run on a
    // half-started client.
    m_State = GameState::State_Game;
    Talk("H3D_6LoadFinish");
    Bridge().CompleteLoadRes();
    if (Publisher() == EPlatformType_DumariQE) LogEvent("appsflyer|Activegame");
}

// The order is part of the behaviour. Queued events and network messages come first, so input, UI
// and scripts work with this frame's news, and actors move before the camera is updated. Moving a
// step can make another one work with last frame's data.
void OVGame::UpdateMainLoop() {
    RunStep("OVEventManager", [] { OVEventManager::Instance().DoEventUpdate(); });
    RunStep("UpdateMsg", [this] { UpdateMsg(); });
    RunStep("OVInputManager", [] { OVInputManager::Instance().Update(); });
    RunStep("OVUIManager", [] { OVUIManager::Instance().Update(); });
    RunStep("OVLuaScripteManager", [] { OVLuaScripteManager::Instance().Update(); });
    RunStep("OVAssetsManager", [] { OVAssetsManager::Instance().Update(); });
    RunStep("OVBulletManager", [] { OVBulletManager::Instance().Update(); });
    RunStep("OVSceneManager", [] { OVSceneManager::Instance().Update(); });
    RunStep("OVVoxelManager", [] { OVVoxelManager::Instance().Update(); });
    RunStep("OVVoxelEdit", [] { OVVoxelEdit::Instance().Update(); });
    RunStep("OVEffectManager", [] { OVEffectManager::Instance().Update(); });
    RunStep("OVDropManager", [] { OVDropManager::Instance().Update(); });
    RunStep("OVActorManager", [] { OVActorManager::Instance().Update(); });
    RunStep("OVActorLightManager", [] { OVActorLightManager::Instance().Update(); });
    RunStep("OVCameraManager", [] { OVCameraManager::Instance().Update(); });
    RunStep("OVSettings", [] { OVSettings::Instance().Update(); });
    RunStep("OVCutSceneManager", [] { OVCutSceneManager::Instance().Update(); });
    RunStep("OVAudioManager", [] { OVAudioManager::Instance().Update(); });
    RunStep("OVGameObjectPoolManager", [] { OVGameObjectPoolManager::Instance().Update(); });
    RunStep("OVDownloadManager", [] { OVDownloadManager::Instance().Update(); });
    RunStep("OVPub", [] { OVPub::Instance().Update(); });
    RunStep("OVPostProcessManager", [] { OVPostProcessManager::Instance().Update(); });
    RunStep("OVCargoManager", [] { OVCargoManager::Instance().Update(); });
    RunStep("OVUploadManager", [] { OVUploadManager::Instance().Update(); });
    // Counts one frame per pass of the main loop, so frames spent in the boot states are not part
    // of the rate.
    RunStep("UpdateTick", [this] { UpdateTick(); });
    RunStep("OVPatchManager", [] { OVPatchManager::Instance().Update(); });
}

// Has its own catch so that an exception from message handling is logged here and the rest of
// UpdateMainLoop still runs. If the script network step throws, ProcessMsg is left for the next
// frame.
void OVGame::UpdateMsg() {
    try {
        RunStep("OVLuaNetwork", [] { OVLuaNetwork::Instance().Update(); });
        RunStep("OVNetwork", [] { OVNetwork::Instance().ProcessMsg(); });
    } catch (...) {
        OVLogManager::Instance().LogError(engine::Format("Client UpdateMsg Exception: {0}",
                                                         OVLogManager::DescribeException(std::current_exception())));
    }
}

void OVGame::UpdateTick() {
    if (!sFps) return;
    ++mFrameCount;
    // The window is measured on the monotonic clock: a wall-clock step must not
    // publish a negative or absurd rate.
    auto clock = [this] { return m_FrameRateClock ? m_FrameRateClock() : engine::TickCountMs(); };
    // A clock set in m_FrameRateClock takes the place of the engine's millisecond tick count.
    const std::int64_t now = clock();
    // Zero means that no window has been opened yet. The first counted frame opens one and then
    // leaves at the next test, since no time has passed.
    if (mLastFrameTime == 0) mLastFrameTime = clock();
    // A window lasts at least a full second, which also keeps the divisor below from being zero.
    if (now - mLastFrameTime < 1000) return;
    const float seconds = static_cast<float>(now - mLastFrameTime) / 1000.0f;
    // The real length of the window is used, not a flat second: 61 frames in 1016 ms give 61 /
    // 1.016 = 60.04, and the cast cuts this to 60.
    sLastFps = static_cast<std::int64_t>(static_cast<float>(mFrameCount) / seconds);
    mFrameCount = 0;
    mLastFrameTime = now;
}

// There is no test of m_State, so these steps also run during the boot, and the managers must cope
// with a call before their own start-up. Actors go first, so the later steps see their final state
// for the frame.
void OVGame::OnLateUpdate() {
    try {
        OVScriptElapsedTimer::Instance().Start("Total", LuaElapsedSampleType::LaterUpdate);
        RunStep("OVActorManager.LateUpdate", [] { OVActorManager::Instance().LateUpdate(); });
        RunStep("OVUIManager.LateUpdate", [] { OVUIManager::Instance().LateUpdate(); });
        RunStep("OVCutSceneManager.LateUpdate", [] { OVCutSceneManager::Instance().LateUpdate(); });
        RunStep("OVPub.LateUpdate", [] { OVPub::Instance().LateUpdate(); });
        RunStep("OVEffectManager.LateUpdate", [] { OVEffectManager::Instance().LateUpdate(); });
        OVScriptElapsedTimer::Instance().Stop("Total", LuaElapsedSampleType::LaterUpdate);
    } catch (...) {
        OVLogManager::Instance().LogError(engine::Format("Client LateUpdate Exception: {0}",
                                                         OVLogManager::DescribeException(std::current_exception())));
    }
}

// Like the late update, this runs in every state. It follows the engine's fixed step, so it may
// run several times or not at all between two updates.
void OVGame::OnFixedUpdate() {
    try {
        RunStep("OVActorManager.FixedUpdate", [] { OVActorManager::Instance().FixedUpdate(); });
    } catch (...) {
        OVLogManager::Instance().LogError(engine::Format("Client FixedUpdate Exception: {0}",
                                                         OVLogManager::DescribeException(std::current_exception())));
    }
}

// ---------------------------------------------------------------- pause, quit

void OVGame::OnApplicationPause(bool paused) {
    OVLuaScripteManager::Instance().CallLuaFunction("OVGameManager.onApplicationPause", paused);
}

// Takes the client down in order: the scene handler goes before the dialogs are released, so a
// late scene event cannot reach the UI manager through it, and the script manager is told last,
// after the dialogs and both networks.
void OVGame::OnApplicationQuit() {
    OVAssetsRecord::Instance().End();
    engine::SceneManager::sceneLoaded() -= m_SceneLoadedHandler;
    OVUIManager::Instance().ReleaseUIDlg();
    OVNetwork::Instance().CloseSocket();
    OVLuaNetwork::Instance().SetNetworkHandleType(OVNetwork::ENetworkHandleType::Disconnect);
    OVLuaScripteManager::Instance().OnApplicationQuit();
}

// ---------------------------------------------------------------- native side

void OVGame::OnMessage(const std::string& str) {
    try {
        if (str.empty()) return;
        // The command is the text before the first ";". Without one, find returns npos and substr
        // takes the whole string, so a bare "onLowMemory" works too.
        const std::string command = str.substr(0, str.find(';'));
        if (command == "onLowMemory") {
            OVMemoryManager::Instance().OnLowMemory();
        } else if (command == "onTrimMemory") {
            OVMemoryManager::Instance().OnTrimMemory();
        } else if (command == "onVoiceEvent") {
            // The full text is posted, command included: for "onVoiceEvent;3" the listener gets
            // just that string, and must take it out of the std::any as a std::string.
            OVEventManager::Instance().PostEvent(GameEventType::Voice, std::any(str));
        } else if (command == "onVoiceVolume") {
            OVEventManager::Instance().PostEvent(GameEventType::VoiceVolume, std::any(str));
        }
        // Login and payment notices are accepted and left to the SDK events.
    } catch (...) {
        OVLogManager::Instance().LogError(engine::Format("Client OnMessage Exception: {0}",
                                                         OVLogManager::DescribeException(std::current_exception())));
    }
}

void OVGame::OnEventFromSdk(const std::string& command) {
    // The scripts hear of the event first. Their handler may raise, and that
    // error still leaves this entry, but the framework's own reading (privacy
    // consent, gift card, system language) must not be lost with it.
    try {
        OVLuaScripteManager::Instance().CallLuaFunction("OVGameManager.onEventFromSdk", command);
    } catch (...) {
        // Done before the rethrow, because nothing after it in this method would run.
        ReadSdkEvent(command);
        throw;
    }
    ReadSdkEvent(command);
}

// Only two publishers have events that the framework itself reads; for the others this does
// nothing and the scripts alone handle them.
void OVGame::ReadSdkEvent(const std::string& command) {
    const EPlatformType platform = Publisher();
    if (platform == EPlatformType_Varnu) {
        const auto fields = SplitFields(command);
        const int code = ParseCode(fields[0]);
        // The size test guards fields[1]: a success code that comes without a value is ignored,
        // and the stored value stays as it was.
        if (code == Code(ESdkEventFromSdk::CheckGiftcardItemSuccess) && fields.size() >= 2) {
            mGiftcardID = fields[1];
        } else if (code == Code(ESdkEventFromSdk::GetSDKSystemLanguageSuccess) && fields.size() >= 2) {
            // Only these exact spellings are taken. "de" is stored, while "de-AT" or "DE" matches
            // nothing and leaves the earlier language in place.
            static const char* const kAccepted[] = {"en", "de", "fr", "es", "pt", "zh-hans"};
            for (const char* lang : kAccepted) {
                if (fields[1] == lang) {
                    mSDKSystemLanguage = fields[1];
                    break;
                }
            }
        }
    } else if (platform == EPlatformType_Halvenrode) {
        const auto fields = SplitFields(command);
        // The flag is only ever raised here, and raising it lets State_InitSDK go on at the next
        // update.
        if (ParseCode(fields[0]) == Code(ESdkEventFromSdk::SDKEVENT_AgreePrivacy)) mIsAgreePrivcy = true;
    }
}
