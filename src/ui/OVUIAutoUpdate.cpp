#include "ui/OVUIAutoUpdate.h"

OVUIAutoUpdate& OVUIAutoUpdate::Instance() {
    static OVUIAutoUpdate s_instance;
    return s_instance;
}

void OVUIAutoUpdate::SetShow(bool show) { m_bShow = show; }
bool OVUIAutoUpdate::IsShow() const { return m_bShow; }
