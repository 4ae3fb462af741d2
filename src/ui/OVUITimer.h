#pragma once
// A timer that belongs to a dialog: at the first update in which its dialog is not loaded (or
// gone) it is dropped without firing, so a dialog unloaded and loaded again never sees the old
// timers.

#include <memory>

#include "core/OVTimer.h"
#include "ui/IOVDlgBase.h"

class OVUITimer : public OVTimer {
public:
    OVUITimer(std::int32_t uid, float duration, std::function<void()> eventHandler, bool once,
              std::weak_ptr<IOVDlgBase> dlg);

    bool Update(float timeDelta) override;

    std::weak_ptr<IOVDlgBase> m_dlg;
};
