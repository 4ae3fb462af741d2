#pragma once
// The update dialog of the start-up road. Until its screen is built it keeps
// the part of its work the boot waits for: being shown, and settling the
// start-up language check every 0.05 s once shown.
//
// Once the language check is over, a display tick every 0.05 s follows the
// start-up updater: it raises the download confirmation and the error prompt
// (as flags and texts, without a screen), sends their milestones and the
// progress analytics. The prompts' buttons are plain operations, so tests and
// the player answer them; SetPromptAnswer answers every prompt as it appears.

#include <string>

class OVUIAutoUpdate {
public:
    // How prompts are answered when they appear: left to a caller of the
    // buttons (Wait), or pressed at once with OK/enter (Accept) or exit/quit (Refuse).
    enum class PromptAnswer { Wait, Accept, Refuse };

    static constexpr float DisplayInterval = 0.05f;

    static OVUIAutoUpdate& Instance();

    void SetShow(bool show);
    bool IsShow() const { return m_bShow; }

    // The language check is over; the progress display starts.
    void FinishCheckLanguage();
    bool IsLanguageCheckFinished() const { return m_bLanguageChecked; }

    // The display tick (also run by the display timer).
    void Update();

    // The animated splash stops at once (server.cfg may ask for it).
    void StopSplash();
    bool IsSplashStopped() const { return m_bSplashStopped; }

    // The download confirmation ("group_confirm") and the error prompt ("group_confirmhard").
    bool IsComfirmShown() const { return m_bComfirmShown; }
    bool IsErrorComfirmShown() const { return m_bErrorComfirmShown; }
    const std::string& ComfirmMessage() const { return m_strComfirmMessage; }
    const std::string& ErrorComfirmMessage() const { return m_strErrorMessage; }
    const std::string& ErrorComfirmOKText() const { return m_strErrorOK; }
    const std::string& ErrorComfirmCancelText() const { return m_strErrorCancel; }

    // Buttons: confirmation accepted / refused, error prompt enter / quit.
    void OnButton_OK();
    void OnButton_Exit();
    void OnButton_OKHard();
    void OnButton_CancelHard();

    void SetPromptAnswer(PromptAnswer answer) { m_PromptAnswer = answer; }
    PromptAnswer GetPromptAnswer() const { return m_PromptAnswer; }

    // Forgets the display state (prompts, splash, timers' ids); the language check stays as it is.
    void ResetDisplayForTests();

private:
    void OnShow();
    void CheckLanguage();

    bool m_bShow = false;
    bool m_bLanguageChecked = false;
    int m_LanguageTimer = 0;

    int m_Timer = 0;
    bool m_bSplashStopped = false;
    bool m_bComfirmShown = false;
    bool m_bErrorComfirmShown = false;
    std::string m_strComfirmMessage;
    std::string m_strErrorMessage;
    std::string m_strErrorOK;
    std::string m_strErrorCancel;
    PromptAnswer m_PromptAnswer = PromptAnswer::Wait;
};
