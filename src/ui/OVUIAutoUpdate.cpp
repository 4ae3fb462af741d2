#include "ui/OVUIAutoUpdate.h"

#include <algorithm>
#include <exception>

#include "core/OVTimerManager.h"
#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "platform/PlatformHelper.h"
#include "resources/OVAssetsManager.h"
#include "ui/OVUILanguage.h"
#include "update/OVAutoUpdate.h"
#include "update/OVAutoUpdateString.h"

namespace {

constexpr int kLogEventCommand = 1008;

void Talk(const std::string& milestone) {
    if (PlatformHelper* bridge = PlatformHelper::Instance()) bridge->OnTalkingDataEvent(milestone);
}

void LogEvent(const std::string& event) {
    if (PlatformHelper* bridge = PlatformHelper::Instance()) bridge->SdkCommand(kLogEventCommand, event);
}

std::string Text(const std::string& key) { return OVAutoUpdateString::Instance().GetString(key); }

// Bytes as MiB for the texts, never below 0.01.
float MiB(std::int64_t bytes) {
    return std::max(0.01f, static_cast<float>(static_cast<double>(bytes) * 9.5367431640625e-07));
}

// A text with a format item; a text that is no valid format is shown as it is.
std::string FormatText(const std::string& format, float value) {
    try {
        return engine::Format(format, value);
    } catch (const std::exception&) {
        return format;
    }
}

}  // namespace

OVUIAutoUpdate& OVUIAutoUpdate::Instance() {
    static OVUIAutoUpdate s_instance;
    return s_instance;
}

void OVUIAutoUpdate::SetShow(bool show) {
    const bool wasShown = m_bShow;
    m_bShow = show;
    if (show && !wasShown) OnShow();
}

void OVUIAutoUpdate::OnShow() {
    m_LanguageTimer = OVTimerManager::Instance().StartTimer(
        OVTimerManager::ETimerChannel::UI, 0.05f, [this] { CheckLanguage(); }, false);
}

void OVUIAutoUpdate::CheckLanguage() {
    OVUILanguage& language = OVUILanguage::Instance();
    PlatformHelper* bridge = PlatformHelper::Instance();
    const bool iPhoneNotVarnu = bridge &&
                                bridge->GetRuntimePlatform() == PlatformHelper::RuntimePlatform::IPhonePlayer &&
                                bridge->GetPlatformId() != 107;
    if (!language.MultipleLanguageEnable() || iPhoneNotVarnu) {
        language.SetFirstInitLanguage(false);
    } else if (language.FirstLanguage()) {
        if (!OVAssetsManager::Instance().IsIdle()) return;  // try again at the next tick
        OVTimerManager::Instance().StopTimer(m_LanguageTimer);
        // The language dialog that asks the player is not built yet: the
        // proposed language is kept as if the player had dismissed it.
        language.ChangeLanguage(false);
        return;
    }
    OVTimerManager::Instance().StopTimer(m_LanguageTimer);
    FinishCheckLanguage();
    language.SetFinishCheckLanguage(true);
}

void OVUIAutoUpdate::FinishCheckLanguage() {
    m_bLanguageChecked = true;
    // The language dialog may finish the check too; one display timer is enough.
    if (m_Timer == 0) {
        m_Timer = OVTimerManager::Instance().StartTimer(
            OVTimerManager::ETimerChannel::UI, DisplayInterval, [this] { Update(); }, false);
    }
}

void OVUIAutoUpdate::Update() {
    OVAutoUpdate& updater = OVAutoUpdate::Instance();
    using State = OVAutoUpdate::UpdateState;
    switch (updater.CurState()) {
        case State::US_WaitForComfirm:
            if (!m_bComfirmShown) {
                Talk("Update_1WaitForComfirm");
                m_bComfirmShown = true;
                m_strComfirmMessage =
                    FormatText(Text("ComfirmInfo"), MiB(updater.GetPatchSize() - updater.GetDownloadedPatchSize()));
            }
            if (m_PromptAnswer == PromptAnswer::Accept)
                OnButton_OK();
            else if (m_PromptAnswer == PromptAnswer::Refuse)
                OnButton_Exit();
            break;
        case State::US_DownloadingPatch:
            if (updater.GetPatchSize() > 0) updater.talkingDataDownload(false);
            break;
        case State::US_ProcessPatch:
            updater.talkingDataUnzip(false);
            break;
        case State::US_WaitForErrorComfirm: {
            const OVAutoUpdate::UpdateError error = updater.GetLastError();
            if (!m_bErrorComfirmShown) {
                m_bErrorComfirmShown = true;
                m_strErrorMessage = Text("ErrorComfirmInfo" + std::to_string(static_cast<int>(error)));
                Talk(engine::Format("Update_Error_{0}", OVAutoUpdate::ErrorName(error)));
            }
            const bool noNetwork = error == OVAutoUpdate::UpdateError::UE_InitNetworkFailed;
            m_strErrorOK = Text(noNetwork ? "ErrorComfirmOKNoNetwork" : "ErrorComfirmOK");
            m_strErrorCancel = Text(noNetwork ? "ErrorComfirmCancelNoNetwork" : "ErrorComfirmCancel");
            if (m_PromptAnswer == PromptAnswer::Accept)
                OnButton_OKHard();
            else if (m_PromptAnswer == PromptAnswer::Refuse)
                OnButton_CancelHard();
            break;
        }
        default:
            break;
    }
}

void OVUIAutoUpdate::StopSplash() { m_bSplashStopped = true; }

void OVUIAutoUpdate::OnButton_OK() {
    const int publisher = OVAutoUpdate::Instance().GetPlatform();
    Talk("Update_2DownloadPatchOK");
    if (publisher == 20) {
        Talk("Update_DownloadPatchComfirm");
        LogEvent("kv|258");
    }
    OVAutoUpdate::Instance().ComfirmDownload();
    m_bComfirmShown = false;
    if (publisher == 107) LogEvent("varnu|handdownload");
}

void OVUIAutoUpdate::OnButton_Exit() {
    m_bComfirmShown = false;
    engine::Application::Quit();
}

void OVUIAutoUpdate::OnButton_OKHard() {
    Talk("Update_2DownloadPatchOKHard");
    OVAutoUpdate::Instance().ComfirmError(true);
    // Shown again at the next tick while the updater still waits for an answer.
    m_bErrorComfirmShown = false;
}

void OVUIAutoUpdate::OnButton_CancelHard() {
    if (OVAutoUpdate::Instance().GetPlatform() == 20) {
        Talk("Update_DownloadPatchComfirm");
        LogEvent("kv|258");
    }
    Talk("Update_Quit");
    OVAutoUpdate::Instance().ComfirmError(false);
    m_bErrorComfirmShown = false;
}

void OVUIAutoUpdate::ResetDisplayForTests() {
    if (m_Timer != 0) OVTimerManager::Instance().StopTimer(m_Timer);
    m_Timer = 0;
    m_bSplashStopped = false;
    m_bComfirmShown = false;
    m_bErrorComfirmShown = false;
    m_strComfirmMessage.clear();
    m_strErrorMessage.clear();
    m_strErrorOK.clear();
    m_strErrorCancel.clear();
    m_PromptAnswer = PromptAnswer::Wait;
}
