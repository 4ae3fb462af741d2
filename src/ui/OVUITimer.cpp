/*
 * Passes an update on to the base timer only while the owning dialog still exists and is loaded.
 */
#include "ui/OVUITimer.h"

OVUITimer::OVUITimer(std::int32_t uid, float duration, std::function<void()> eventHandler, bool once,
                     std::weak_ptr<IOVDlgBase> dlg)
    : OVTimer(uid, duration, std::move(eventHandler), once), m_dlg(std::move(dlg)) {}

bool OVUITimer::Update(float timeDelta) {
    // The locked pointer keeps the dialog alive while the handler runs.
    const std::shared_ptr<IOVDlgBase> dlg = m_dlg.lock();
    if (!dlg || !dlg->IsLoaded()) return false;
    return OVTimer::Update(timeDelta);
}
