/*
 * Turns the engine's callbacks on a dialog root into event codes for the subscribers of one
 * delegate, and passes searches below the root to the UI manager.
 */
#include "ui/OVMonoDlg.h"

#include "ui/OVUIManager.h"
#include "ui/UIPanelConfig.h"

UIPanelConfig* OVMonoDlg::uiPanelConfig() {
    // A root without the component is searched again on each call.
    if (!m_uipanelconfig) m_uipanelconfig = engine::Ref<UIPanelConfig>(GetComponent<UIPanelConfig>());
    return m_uipanelconfig.Get();
}

void OVMonoDlg::Raise(int e) {
    // A copy of the event: a subscriber may unsubscribe while it runs.
    const OnBaseUIEvent handlers = onBaseUIEvent;
    handlers(e);
}

void OVMonoDlg::Start() {
    // Fields are bound first, so subscribers to the start event can use them.
    RegisterUI();
    Raise(UOBJ_START);
}

void OVMonoDlg::OnEnable() { Raise(UOBJ_ENABLE); }
void OVMonoDlg::OnDisable() { Raise(UOBJ_DISABLE); }
void OVMonoDlg::OnDestroy() { Raise(UOBJ_DESTROY); }

engine::Transform* OVMonoDlg::FindObjectPath(std::string_view path) const {
    return OVUIManager::FindObjectPath(GetTransform(), path);
}

engine::Transform* OVMonoDlg::FindObject(std::string_view name, bool bRecursive) const {
    return OVUIManager::FindObject(GetTransform(), name, bRecursive);
}
