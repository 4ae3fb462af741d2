#include "ui/OVUIAutoUpdate.h"

#include "core/OVTimerManager.h"
#include "platform/PlatformHelper.h"
#include "resources/OVAssetsManager.h"
#include "ui/OVUILanguage.h"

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
    m_LanguageTimer = OVTimerManager::Instance().StartTimer(OVTimerManager::ETimerChannel::UI, 0.05f,
                                                           [this] { CheckLanguage(); }, false);
}

void OVUIAutoUpdate::CheckLanguage() {
    OVUILanguage& language = OVUILanguage::Instance();
    PlatformHelper* bridge = PlatformHelper::Instance();
    const bool iPhoneNotVarnu = bridge && bridge->GetRuntimePlatform() == PlatformHelper::RuntimePlatform::IPhonePlayer &&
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

void OVUIAutoUpdate::FinishCheckLanguage() { m_bLanguageChecked = true; }
