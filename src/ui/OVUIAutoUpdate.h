#pragma once
// The update dialog of the start-up road. Until its screen is built it keeps
// the part of its work the boot waits for: being shown, and settling the
// start-up language check every 0.05 s once shown.

class OVUIAutoUpdate {
public:
    static OVUIAutoUpdate& Instance();

    void SetShow(bool show);
    bool IsShow() const { return m_bShow; }

    // The language check is over; the progress display starts.
    void FinishCheckLanguage();
    bool IsLanguageCheckFinished() const { return m_bLanguageChecked; }

private:
    void OnShow();
    void CheckLanguage();

    bool m_bShow = false;
    bool m_bLanguageChecked = false;
    int m_LanguageTimer = 0;
};
