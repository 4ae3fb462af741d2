#pragma once
// The update dialog of the start-up road ("uiupdate", screen "ui/uiupdate.ui" in the current
// language's copy). The boot shows it at the end of boot state 2 and waits in state 3 until it is
// on screen and the language check is over.
//
// Once shown it settles the language check every 0.05 s (handing over to the language dialog on a
// first start with several languages), then a display tick every 0.05 s follows the start-up
// updater: the description line, the progress slider and the percentage, the download
// confirmation ("group_confirm") and the error prompt ("group_confirmhard") with their
// milestones. Meanwhile it can cycle splash images from the bundles that
// "gameconfig/ovloadsplash.cfg" names.
//
// What the dialog shows is kept as its own state too (the texts, prompts and progress readable
// below), so the display follows the updater also while no screen is up; the screen's widgets
// get every change. SetPromptAnswer answers every prompt as it appears (the player program and
// tests use it); with Wait the buttons are left to the player.
//
// Main thread only; the timers are dialog timers, dropped once the dialog is not loaded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Vector2.h"
#include "resources/AssetTypes.h"
#include "ui/Monouiupdate.h"
#include "ui/OVDlgBase.h"
#include "update/OVAutoUpdate.h"

class OVUIAutoUpdate : public OVDlgBase<Monouiupdate> {
public:
    // How prompts are answered when they appear: left to the buttons (Wait), or pressed at once
    // with OK/enter (Accept) or exit/quit (Refuse).
    enum class PromptAnswer { Wait, Accept, Refuse };

    static constexpr float DisplayInterval = 0.05f;
    static constexpr int maxSpeedTextRefreshCount = 10;
    static constexpr const char* ResFile = "ui/uiupdate.ui";
    static constexpr const char* LuaName = "uiupdate";
    static constexpr const char* LoadSplashCfgFile = "gameconfig/ovloadsplash.cfg";
    // Where group_bottom waits, out of sight, while the splash images run.
    static constexpr float HiddenBottomPos = 99999.0f;

    // The dialog of the process, registered with the UI manager on first use.
    static OVUIAutoUpdate& Instance();
    OVUIAutoUpdate();

    // What the dialog reads of the start-up updater and answers to it; the default forwards to
    // OVAutoUpdate::Instance(). Tests put a scripted updater in its place.
    class UpdaterSource {
    public:
        virtual ~UpdaterSource() = default;
        virtual OVAutoUpdate::UpdateState CurState() { return OVAutoUpdate::Instance().CurState(); }
        virtual OVAutoUpdate::UpdateError GetLastError() { return OVAutoUpdate::Instance().GetLastError(); }
        virtual int GetPlatform() { return OVAutoUpdate::Instance().GetPlatform(); }
        virtual std::int64_t GetPatchSize() { return OVAutoUpdate::Instance().GetPatchSize(); }
        virtual std::int64_t GetDownloaded() { return OVAutoUpdate::Instance().GetDownloaded(); }
        virtual std::int64_t GetDownloadedPatchSize() { return OVAutoUpdate::Instance().GetDownloadedPatchSize(); }
        virtual float GetUnzipPercent() { return OVAutoUpdate::Instance().GetUnzipPercent(); }
        virtual bool GetIOSReview() { return OVAutoUpdate::Instance().GetIOSReview(); }
        virtual void talkingDataDownload(bool finished) { OVAutoUpdate::Instance().talkingDataDownload(finished); }
        virtual void talkingDataUnzip(bool finished) { OVAutoUpdate::Instance().talkingDataUnzip(finished); }
        virtual void ComfirmDownload() { OVAutoUpdate::Instance().ComfirmDownload(); }
        virtual void ComfirmError(bool forceEnter) { OVAutoUpdate::Instance().ComfirmError(forceEnter); }
    };
    // Null puts the real updater back; the source must outlive its use.
    void SetUpdaterSource(UpdaterSource* source) { m_Source = source; }

    // ---- dialog
    std::string GetResFileName() override;
    std::string GetLuaName() override { return LuaName; }
    bool NeedCallLua() override { return false; }
    // Loads the current language's copy of the screen.
    void SetShow(bool bValue) override;
    void Preload() override;
    void OnInit() override;
    void OnShow() override;
    void OnHide() override;
    void OnDestroy() override;

    // The language-check tick.
    void CheckLanguage();
    // The language check is over: the display tick starts (once).
    void FinishCheckLanguage();
    bool IsLanguageCheckFinished() const { return m_bLanguageChecked; }
    // The display tick.
    void Update();
    // The text itself, or in iOS review mode the review text.
    std::string GetDescriptionText(const std::string& text);

    // ---- splash images
    void UpdateSplash();
    void OnSpriteLoad(const AssetObjects& objects, const std::string& name, AssetType assetType);
    void StopSplash();
    bool LoadSplashConfig();
    bool IsSplashWork() const { return m_bSplashWork; }
    // StopSplash was called since the last reset.
    bool IsSplashStopped() const { return m_bSplashStopped; }
    float GetShowInterval() const { return m_fShowInterval; }
    const std::vector<std::string>& GetSplashFiles() const { return m_listSplashFiles; }
    int GetSplashIndex() const { return m_nSplashIndex; }

    // ---- what is shown
    const std::string& DescriptionText() const { return m_strDescription; }
    const std::string& PercentText() const { return m_strPercent; }
    bool IsPercentShown() const { return m_bPercentShown; }
    float Progress() const { return m_fProgress; }
    bool IsProgressShown() const { return m_bProgressShown; }
    bool IsComfirmShown() const { return m_bComfirmShown; }
    bool IsErrorComfirmShown() const { return m_bErrorComfirmShown; }
    const std::string& ComfirmMessage() const { return m_strComfirmMessage; }
    const std::string& ErrorComfirmMessage() const { return m_strErrorMessage; }
    const std::string& ErrorComfirmOKText() const { return m_strErrorOK; }
    const std::string& ErrorComfirmCancelText() const { return m_strErrorCancel; }

    // ---- buttons: confirmation accepted / refused, error prompt enter / quit
    void OnButton_OK();
    void OnButton_Exit();
    void OnButton_OKHard();
    void OnButton_CancelHard();

    void SetPromptAnswer(PromptAnswer answer) { m_PromptAnswer = answer; }
    PromptAnswer GetPromptAnswer() const { return m_PromptAnswer; }

    // Forgets the display state (prompts, splash, the display timer); the language check and the
    // screen stay as they are.
    void ResetDisplayForTests();

private:
    void SetDescription(const std::string& text);
    void SetProgress(float value);
    void ShowProgress(bool show);
    void ShowPercent(float progress);
    void ShowComfirm(bool show);
    void ShowErrorComfirm(bool show);
    void StopTimer(std::int32_t& id);
    void EnsureButtonHandlers();

    UpdaterSource& Source();

    UpdaterSource m_RealUpdater;
    UpdaterSource* m_Source = nullptr;
    std::int32_t m_Timer = 0;
    std::int32_t m_LanguageTimer = 0;
    int m_SpeedTextRefreshCount = 0;
    engine::Vector2 oldBottomPos;
    std::uint32_t m_LoadSpriteTaskId = 0;
    bool m_bSpriteAnswered = false;
    bool m_bSplashWork = false;
    float m_fShowInterval = 4;
    float m_fNextChangeTime = 0;
    int m_nSplashIndex = 0;
    std::vector<std::string> m_listSplashFiles;

    bool m_bLanguageChecked = false;
    bool m_bSplashStopped = false;
    std::string m_strDescription;
    std::string m_strPercent;
    bool m_bPercentShown = false;
    float m_fProgress = 0;
    bool m_bProgressShown = true;
    bool m_bComfirmShown = false;
    bool m_bErrorComfirmShown = false;
    std::string m_strComfirmMessage;
    std::string m_strErrorMessage;
    std::string m_strErrorOK;
    std::string m_strErrorCancel;
    PromptAnswer m_PromptAnswer = PromptAnswer::Wait;

    bool m_bHandlersMade = false;
    engine::MulticastDelegate<>::Handler m_onOK, m_onExit, m_onOKHard, m_onCancelHard;
    LoadMultiAction m_onSpriteLoad;
};
