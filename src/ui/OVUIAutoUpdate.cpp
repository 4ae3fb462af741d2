/*
 * Shows the state of the client's self-update on a dialog, plays splash pictures meanwhile and
 * hands the player's answers back to the updater. OnShow resets the display, reads the splash
 * settings and starts a short timer for the language check; once that is finished, a second timer
 * calls Update at each tick. Update keeps no progress of its own but repaints from the updater's
 * current state. What is shown is also kept in members, which are set even when the dialog has no
 * root. Clicks and preset answers end in the same four button methods.
 */
#include "ui/OVUIAutoUpdate.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <pugixml.hpp>

#include "core/OVLogManager.h"
#include "core/OVTimerManager.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "engine/text/NumberParse.h"
#include "engine/ui/RectTransform.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVAssetsManager.h"
#include "ui/OVUILanguage.h"
#include "ui/OVUILanguageDlg.h"
#include "ui/OVUIManager.h"
#include "update/OVAutoUpdate.h"
#include "update/OVAutoUpdateString.h"

namespace {

constexpr int kLogEventCommand = 1008;  // HostSDKEnum.ESdkCommand.LogEvent
constexpr const char* kSplashObjectPath = "/Canvas_Windows/Splash";

// Without a platform bridge the milestone is dropped, and LogEvent drops its event in the same
// way, so the update runs on without either.
void Talk(const std::string& milestone) {
    if (PlatformHelper* bridge = PlatformHelper::Instance()) bridge->OnTalkingDataEvent(milestone);
}

void LogEvent(const std::string& event) {
    if (PlatformHelper* bridge = PlatformHelper::Instance()) bridge->SdkCommand(kLogEventCommand, event);
}

std::string Text(const std::string& key) { return OVAutoUpdateString::Instance().GetString(key); }

// Bytes as MiB for the texts, never below 0.01.
float MiB(std::int64_t bytes) {
    // The factor is 1 / 1048576, so 5242880 bytes give 5 and 1024 bytes give 0.01 instead of
    // 0.00098. The product is formed in double, and only the result is narrowed to float.
    return std::max(0.01f, static_cast<float>(static_cast<double>(bytes) * 9.5367431640625e-07));
}

// A text with format items; a text that is no valid format is shown as it is rather than
// letting a broken translation stop the display.
template <class... A>
std::string FormatText(const std::string& format, A... values) {
    try {
        return engine::Format(format, values...);
    } catch (const std::exception&) {
        return format;
    }
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}

}  // namespace

OVUIAutoUpdate& OVUIAutoUpdate::Instance() {
    // Made at the first call and held to the end of the program, so the handlers that capture
    // "this" stay valid.
    static const std::shared_ptr<OVUIAutoUpdate> s_instance = OVUIManager::CreateDlg<OVUIAutoUpdate>();
    return *s_instance;
}

// A source set in m_Source takes the place of the real updater. It is looked up at each use, so a
// change takes effect at the next tick.
OVUIAutoUpdate::UpdaterSource& OVUIAutoUpdate::Source() { return m_Source ? *m_Source : m_RealUpdater; }

OVUIAutoUpdate::OVUIAutoUpdate() {
    m_luaName = LuaName;
    m_resFileName = ResFile;
}

std::string OVUIAutoUpdate::GetResFileName() { return OVUILanguage::Instance().GetMultipleBundlePath(ResFile); }

void OVUIAutoUpdate::SetShow(bool bValue) {
    // The bundle path is asked for at the first show or preload, whichever comes first, and not in
    // the constructor, so it follows the language settings of that moment. It has to be set before
    // the base class acts; past E_NEW it is left alone.
    if (m_dlgstate == E_NEW) SetResFileName(GetResFileName());
    OVDlgBase::SetShow(bValue);
}

void OVUIAutoUpdate::Preload() {
    if (m_dlgstate == E_NEW) SetResFileName(GetResFileName());
    OVDlgBase::Preload();
}

void OVUIAutoUpdate::EnsureButtonHandlers() {
    // The handlers are made once because they are also needed later to withdraw a sprite load:
    // RemoveLoad gets the same m_onSpriteLoad that the request was given.
    if (m_bHandlersMade) return;
    m_bHandlersMade = true;
    m_onOK = engine::MulticastDelegate<>::Handler([this] { OnButton_OK(); });
    m_onExit = engine::MulticastDelegate<>::Handler([this] { OnButton_Exit(); });
    m_onOKHard = engine::MulticastDelegate<>::Handler([this] { OnButton_OKHard(); });
    m_onCancelHard = engine::MulticastDelegate<>::Handler([this] { OnButton_CancelHard(); });
    m_onSpriteLoad = LoadMultiAction([this](const AssetObjects& objects, const std::string& name, AssetType type) {
        OnSpriteLoad(objects, name, type);
    });
}

void OVUIAutoUpdate::OnInit() {
    // The handlers must exist before they are added to the buttons below. Each button is optional
    // and is tested by itself.
    EnsureButtonHandlers();
    Monouiupdate* ui = GetRoot();
    if (!ui) return;
    if (ui->button_ok) ui->button_ok->onClick += m_onOK;
    if (ui->button_okhard) ui->button_okhard->onClick += m_onOKHard;
    if (ui->button_cancelhard) ui->button_cancelhard->onClick += m_onCancelHard;
    if (ui->button_exit) ui->button_exit->onClick += m_onExit;
}

void OVUIAutoUpdate::StopTimer(std::int32_t& id) {
    // An id of 0 means that no timer runs. The id is taken by reference and cleared, so a second
    // stop does nothing and the member can be tested for a running timer.
    if (id != 0) OVTimerManager::Instance().StopTimer(id);
    id = 0;
}

void OVUIAutoUpdate::OnShow() {
    // A dialog shown again would otherwise have two language timers running.
    StopTimer(m_LanguageTimer);
    // The check is repeated every 0.05 until CheckLanguage stops the timer, since it may have to
    // wait for the splash screen and for loads.
    m_LanguageTimer = StartTimer(0.05f, [this] { CheckLanguage(); }, false);
    ShowComfirm(false);
    ShowErrorComfirm(false);
    SetProgress(0);
    const bool review = Source().GetIOSReview();
    m_bPercentShown = !review;
    m_strPercent.clear();
    Monouiupdate* ui = GetRoot();
    if (ui && ui->text_percent) {
        ui->text_percent->GetGameObject()->SetActive(!review);
        ui->text_percent->SetText("");
    }
    // Also sets m_bSplashWork, so it has to run before the lines below that read it. A failure is
    // only logged, and the dialog goes on without pictures.
    if (!LoadSplashConfig()) OVLogManager::Instance().LogError("OVUIAutoUpdate.OnShow load splash config failed!");
    if (m_bSplashWork && ui && ui->group_bottom) {
        engine::RectTransform* rect = engine::RectTransform::Of(ui->group_bottom.Get());
        // Kept before the move, so that StopSplash can put the group back. The group is moved away
        // and not deactivated while the pictures run.
        oldBottomPos = rect->anchoredPosition();
        rect->SetAnchoredPosition({HiddenBottomPos, HiddenBottomPos});
    }
    if (ui) SetActive(ui->group_animationsplash, m_bSplashWork);
}

void OVUIAutoUpdate::OnHide() { StopSplash(); }

void OVUIAutoUpdate::OnDestroy() { StopTimer(m_Timer); }

// Ends in one of three ways: it goes on at once when there is no language to choose, waits and
// then opens the language dialog on a first start, or goes on with the language chosen earlier.
// Only the first and last finish the check here.
void OVUIAutoUpdate::CheckLanguage() {
    OVUILanguage& language = OVUILanguage::Instance();
    PlatformHelper* bridge = PlatformHelper::Instance();
    // Without a bridge this is false, and the language setting alone decides.
    const bool iPhoneNotVarnu = bridge &&
                                bridge->GetRuntimePlatform() == PlatformHelper::RuntimePlatform::IPhonePlayer &&
                                bridge->GetPlatformId() != 107;
    if (!language.MultipleLanguageEnable() || iPhoneNotVarnu) {
        language.SetFirstInitLanguage(false);
    } else if (language.FirstLanguage()) {
        // The language dialog waits for the splash screen and for every running load.
        if (!OVAssetsManager::Instance().IsIdle() || engine::GameObject::Find(kSplashObjectPath)) return;
        // Stopped before the dialog opens, so that a later tick does not open it again. The return
        // leaves the check unfinished.
        StopTimer(m_LanguageTimer);
        OVUILanguageDlg::Instance().SetShow(true);
        return;
    }
    StopTimer(m_LanguageTimer);
    FinishCheckLanguage();
    language.SetFinishCheckLanguage(true);
}

void OVUIAutoUpdate::FinishCheckLanguage() {
    m_bLanguageChecked = true;
    // The language dialog finishes the check too; one display timer is enough.
    if (m_Timer == 0) m_Timer = StartTimer(DisplayInterval, [this] { Update(); }, false);
}

std::string OVUIAutoUpdate::GetDescriptionText(const std::string& text) {
    // In this mode one fixed text stands in for every status, whatever the caller passed.
    return Source().GetIOSReview() ? Text("StatusSeaIosReview") : text;
}

void OVUIAutoUpdate::SetDescription(const std::string& text) {
    // The member holds the text after the replacement, so it matches what the widget shows.
    m_strDescription = GetDescriptionText(text);
    if (Monouiupdate* ui = GetRoot()) SetText(ui->text_description, m_strDescription);
}

void OVUIAutoUpdate::SetProgress(float value) {
    m_fProgress = value;
    Monouiupdate* ui = GetRoot();
    if (ui && ui->slider_progress) ui->slider_progress->SetValue(value);
}

void OVUIAutoUpdate::ShowProgress(bool show) {
    m_bProgressShown = show;
    Monouiupdate* ui = GetRoot();
    if (ui && ui->slider_progress) ui->slider_progress->GetGameObject()->SetActive(show);
}

void OVUIAutoUpdate::ShowPercent(float progress) {
    m_bPercentShown = !Source().GetIOSReview();
    // Rounded down, so 0.999 gives "99%" and 100% appears only when the progress reaches 1. The
    // text is written even while the widget is hidden.
    m_strPercent = FormatText("{0}%", static_cast<int>(std::floor(progress * 100.0f)));
    Monouiupdate* ui = GetRoot();
    if (ui && ui->text_percent) {
        ui->text_percent->GetGameObject()->SetActive(m_bPercentShown);
        ui->text_percent->SetText(m_strPercent);
    }
}

void OVUIAutoUpdate::ShowComfirm(bool show) {
    // The flag is more than a copy of the display: Update reads it to fill in and report the
    // prompt once per opening.
    m_bComfirmShown = show;
    if (Monouiupdate* ui = GetRoot()) SetActive(ui->group_confirm, show);
}

void OVUIAutoUpdate::ShowErrorComfirm(bool show) {
    // Clearing this flag makes Update open the error prompt afresh if the updater is still
    // waiting.
    m_bErrorComfirmShown = show;
    if (Monouiupdate* ui = GetRoot()) SetActive(ui->group_confirmhard, show);
}

void OVUIAutoUpdate::Update() {
    UpdaterSource& updater = Source();
    Monouiupdate* ui = GetRoot();
    using State = OVAutoUpdate::UpdateState;
    switch (updater.CurState()) {
        case State::US_Finished:
            SetDescription(Text("StateFinish"));
            break;
        case State::US_Start:
            // The bar stays hidden until the download or the unpacking turns it on.
            ShowProgress(false);
            SetDescription(Text("StateStart"));
            break;
        case State::US_DownloadingServerList:
            SetDescription(Text("StateServer"));
            break;
        case State::US_DownloadingUpdateInfo:
            SetDescription(Text("StateUpdateInfo"));
            break;
        case State::US_QueryPatchSize:
            SetDescription(Text("StateQuerySize"));
            break;
        case State::US_WaitForComfirm:
            // Runs once per opening, so the milestone is not sent again at every tick while the
            // player thinks.
            if (!m_bComfirmShown) {
                Talk("Update_1WaitForComfirm");
                ShowComfirm(true);
                // Shows what is still to be fetched: with a patch of 100 MiB and 40 MiB already
                // there, the text says 60.
                m_strComfirmMessage =
                    FormatText(Text("ComfirmInfo"), MiB(updater.GetPatchSize() - updater.GetDownloadedPatchSize()));
                if (ui) SetText(ui->text_message, m_strComfirmMessage);
            }
            SetDescription(Text("StateWaitComfirm"));
            // A preset answer takes the place of the click, after the prompt has been filled in.
            // With Wait the choice is left to the player.
            if (m_PromptAnswer == PromptAnswer::Accept)
                OnButton_OK();
            else if (m_PromptAnswer == PromptAnswer::Refuse)
                OnButton_Exit();
            break;
        case State::US_DownloadingPatch: {
            ShowProgress(true);
            // Slows down the text only; the bar and the percentage below follow at each tick. If
            // the limit were 4, four ticks would count up, the fifth would write the text and the
            // count would start again.
            if (m_SpeedTextRefreshCount < maxSpeedTextRefreshCount) {
                ++m_SpeedTextRefreshCount;
            } else {
                SetDescription(FormatText(Text("StatePatch"), MiB(updater.GetDownloaded()), MiB(updater.GetPatchSize())));
                m_SpeedTextRefreshCount = 0;
            }
            const std::int64_t size = updater.GetPatchSize();
            // Until the size is known there is nothing to divide by, and the bar keeps its last
            // value.
            if (size > 0) {
                updater.talkingDataDownload(false);
                // The cast makes this a real division; whole numbers would give 0 up to the end.
                // 50 of 200 bytes give 0.25, shown as 25%.
                const float progress = static_cast<float>(static_cast<double>(updater.GetDownloaded()) / size);
                SetProgress(progress);
                ShowPercent(progress);
            }
            break;
        }
        case State::US_ProcessPatch: {
            ShowProgress(true);
            updater.talkingDataUnzip(false);
            // Used as a fraction despite its name: 0.5 half fills a bar from 0 to 1, and
            // ShowPercent multiplies it by 100. The bar of the download is used again for this
            // step.
            const float progress = updater.GetUnzipPercent();
            SetProgress(progress);
            SetDescription(Text("StateUnzip"));
            ShowPercent(progress);
            break;
        }
        case State::US_WaitForErrorComfirm: {
            // Read once, so that the message, the milestone and the button labels of this tick
            // speak of the same error.
            const OVAutoUpdate::UpdateError error = updater.GetLastError();
            if (!m_bErrorComfirmShown) {
                ShowErrorComfirm(true);
                // The key ends in the number of the error, so error 3 looks up
                // "ErrorComfirmInfo3". A new error value needs a text of its own.
                m_strErrorMessage = Text("ErrorComfirmInfo" + std::to_string(static_cast<int>(error)));
                if (ui) SetText(ui->text_messagehard, m_strErrorMessage);
                Talk(engine::Format("Update_Error_{0}", OVAutoUpdate::ErrorName(error)));
            }
            SetDescription(Text("StateWaitForErrorComfirm"));
            // A failed network start has its own labels for both buttons; the other errors share
            // one pair.
            const bool noNetwork = error == OVAutoUpdate::UpdateError::UE_InitNetworkFailed;
            m_strErrorOK = Text(noNetwork ? "ErrorComfirmOKNoNetwork" : "ErrorComfirmOK");
            m_strErrorCancel = Text(noNetwork ? "ErrorComfirmCancelNoNetwork" : "ErrorComfirmCancel");
            if (ui) {
                SetText(ui->text_okhard, m_strErrorOK);
                SetText(ui->text_cancelhard, m_strErrorCancel);
            }
            if (m_PromptAnswer == PromptAnswer::Accept)
                OnButton_OKHard();
            else if (m_PromptAnswer == PromptAnswer::Refuse)
                OnButton_CancelHard();
            break;
        }
        // In any other state the display stays as the last tick left it.
        default:
            break;
    }
    // Runs in each state, so the pictures keep changing while a prompt waits.
    UpdateSplash();
}

// ---------------------------------------------------------------- splash images

void OVUIAutoUpdate::UpdateSplash() {
    if (!m_bSplashWork || m_listSplashFiles.empty()) return;
    const float now = engine::Time::time();
    // LoadSplashConfig sets the next change to 0, so the first picture is requested at the first
    // tick with a time above 0.
    if (now <= m_fNextChangeTime) return;
    if (m_nSplashIndex < 0 || m_nSplashIndex >= static_cast<int>(m_listSplashFiles.size())) m_nSplashIndex = 0;
    // The sprite handler is made there along with the button handlers, and the request below needs
    // it.
    EnsureButtonHandlers();
    const std::string path = m_listSplashFiles[m_nSplashIndex];
    // The index and the next change move before the request: a cached bundle answers at once.
    m_nSplashIndex = (m_nSplashIndex + 1) % static_cast<int>(m_listSplashFiles.size());
    // Counted from now and not from the time that was due, so a late tick causes no burst of
    // changes: at 10.2 with an interval of 3, the next change comes after 13.2.
    m_fNextChangeTime = now + m_fShowInterval;
    m_bSpriteAnswered = false;
    const std::uint32_t id = OVAssetsManager::Instance().LoadUIMultiAssets(path, m_onSpriteLoad, AssetType::UI);
    // A bundle already loaded answers inside the request; then nothing is pending.
    m_LoadSpriteTaskId = m_bSpriteAnswered ? 0 : id;
}

void OVUIAutoUpdate::OnSpriteLoad(const AssetObjects& objects, const std::string&, AssetType) {
    m_LoadSpriteTaskId = 0;
    // Tells UpdateSplash, which may still be inside the request, that the answer has come and that
    // the returned id must not be kept as pending.
    m_bSpriteAnswered = true;
    for (const AssetObject& object : objects) {
        auto sprite = std::dynamic_pointer_cast<engine::Sprite>(object);
        // The first sprite of the bundle is shown and the rest are ignored. A bundle without one
        // leaves the picture as it was.
        if (!sprite) continue;
        Monouiupdate* ui = GetRoot();
        if (ui && ui->image_animationsplash) {
            ui->image_animationsplash->SetSprite(sprite);
            ui->image_animationsplash->SetMaterialDirty();
            ui->image_animationsplash->SetVerticesDirty();
        }
        return;
    }
}

void OVUIAutoUpdate::StopSplash() {
    m_bSplashStopped = true;
    Monouiupdate* ui = GetRoot();
    // The position is put back only when the pictures were on, because only then did OnShow save
    // and move it. The test therefore has to come before the flag is cleared.
    if (m_bSplashWork && ui && ui->group_bottom)
        engine::RectTransform::Of(ui->group_bottom.Get())->SetAnchoredPosition(oldBottomPos);
    m_bSplashWork = false;
    // Withdraws a request still under way, so that a late answer does not change the picture of a
    // stopped splash.
    if (m_LoadSpriteTaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadSpriteTaskId, {}, m_onSpriteLoad, {});
    m_LoadSpriteTaskId = 0;
    if (ui) SetActive(ui->group_animationsplash, false);
}

// The result only says whether the file could be read. Whether pictures run is told by
// m_bSplashWork, which can be false after a good read.
bool OVUIAutoUpdate::LoadSplashConfig() {
    m_bSplashWork = false;
    const std::string text = OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath(LoadSplashCfgFile));
    if (text.empty()) {
        OVLogManager::Instance().LogError("OVAutoUpdateString.Init, string file doesn't exist or file is empty!");
        return false;
    }
    pugi::xml_document doc;
    const bool parsed = static_cast<bool>(doc.load_string(text.c_str()));
    const pugi::xml_node root = doc.document_element();
    float interval = 0;
    // The settings are taken over only after all tests pass: the text parses, the root is
    // "internal" and the interval is a number. A bad file leaves the old list in place, but with
    // the pictures off.
    if (!parsed || !root || std::string_view(root.name()) != "internal" ||
        !engine::NumberParse::TryParseSingle(root.attribute("showinterval").as_string(), interval)) {
        OVLogManager::Instance().LogError("LoadSplashConfig, string file error!");
        return false;
    }
    m_fShowInterval = interval;
    // The file is read again at each show, so the names of the last reading have to go first.
    m_listSplashFiles.clear();
    for (const pugi::xml_node& bundle : root.children("Bundle")) m_listSplashFiles.push_back(bundle.attribute("name").as_string());
    m_nSplashIndex = 0;
    m_fNextChangeTime = 0;

    const char* attribute = nullptr;
    using RP = PlatformHelper::RuntimePlatform;
    PlatformHelper* bridge = PlatformHelper::Instance();
    // Without a bridge the Windows attribute applies. A platform not listed here leaves the
    // attribute null, which turns the pictures off.
    switch (bridge ? bridge->GetRuntimePlatform() : RP::WindowsEditor) {
        case RP::IPhonePlayer:
            attribute = "ioswork";
            break;
        case RP::Android:
            attribute = "androidwork";
            break;
        case RP::WindowsPlayer:
        case RP::WindowsEditor:
        case RP::WindowsRelease:
            attribute = "winwork";
            break;
    }
    // Needs at least one bundle and exactly "1" for this platform: with two bundles, winwork "1"
    // turns the pictures on under Windows, while "true" does not.
    m_bSplashWork = !m_listSplashFiles.empty() && attribute &&
                    std::string_view(root.attribute(attribute).as_string()) == "1";
    return true;
}

// ---------------------------------------------------------------- buttons

void OVUIAutoUpdate::OnButton_OK() {
    // The publisher only decides which extra events are sent; the download is confirmed for all of
    // them.
    const int publisher = Source().GetPlatform();
    Talk("Update_2DownloadPatchOK");
    if (publisher == 20) {
        Talk("Update_DownloadPatchComfirm");
        LogEvent("kv|258");
    }
    Source().ComfirmDownload();
    // Also clears the flag, so if the updater asks again the prompt gets a fresh size.
    ShowComfirm(false);
    if (publisher == 107) LogEvent("varnu|handdownload");
}

// Closes the program without giving the updater an answer.
void OVUIAutoUpdate::OnButton_Exit() {
    ShowComfirm(false);
    engine::Application::Quit();
}

void OVUIAutoUpdate::OnButton_OKHard() {
    Talk("Update_2DownloadPatchOKHard");
    Source().ComfirmError(true);
    // Shown again at the next tick while the updater still waits for an answer.
    ShowErrorComfirm(false);
}

void OVUIAutoUpdate::OnButton_CancelHard() {
    if (Source().GetPlatform() == 20) {
        Talk("Update_DownloadPatchComfirm");
        LogEvent("kv|258");
    }
    Talk("Update_Quit");
    // Passes the refusal on and does not quit here, unlike OnButton_Exit; what follows is up to
    // the updater.
    Source().ComfirmError(false);
    ShowErrorComfirm(false);
}

// Puts the members back without touching the widgets. The handlers and the updater source stay as
// they are.
void OVUIAutoUpdate::ResetDisplayForTests() {
    // Leaves the id at 0, so that FinishCheckLanguage can start a new display timer.
    StopTimer(m_Timer);
    if (m_LoadSpriteTaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadSpriteTaskId, {}, m_onSpriteLoad, {});
    m_LoadSpriteTaskId = 0;
    m_SpeedTextRefreshCount = 0;
    m_bSplashWork = false;
    m_bSplashStopped = false;
    m_strDescription.clear();
    m_strPercent.clear();
    m_bPercentShown = false;
    m_fProgress = 0;
    m_bProgressShown = true;
    m_bComfirmShown = false;
    m_bErrorComfirmShown = false;
    m_strComfirmMessage.clear();
    m_strErrorMessage.clear();
    m_strErrorOK.clear();
    m_strErrorCancel.clear();
    // A preset answer left over would confirm or refuse the next prompt by itself.
    m_PromptAnswer = PromptAnswer::Wait;
}
