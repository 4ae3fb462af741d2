/*
 * Keeps an object active only while none of its listed dialogs is shown. Awake enters the
 * component in a shared list, through which the static dialog events reach it even when its object
 * is inactive. Showing a dialog adds to the count, while hiding, destroying and enabling count
 * afresh.
 */
#include "ui/UIFXActive.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"
#include "ui/IOVDlgBase.h"
#include "ui/OVUIManager.h"

std::vector<engine::Ref<UIFXActive>>& UIFXActive::Instances() {
    static std::vector<engine::Ref<UIFXActive>> s_list;
    return s_list;
}

void UIFXActive::Awake() {
    Instances().emplace_back(this);
    Recount();
}

void UIFXActive::OnEnable() { Recount(); }

void UIFXActive::OnDestroy() {
    std::erase_if(Instances(), [this](const engine::Ref<UIFXActive>& r) { return !r || r.Get() == this; });
}

bool UIFXActive::Lists(const std::string& name) const {
    return std::find(m_hideByUI.begin(), m_hideByUI.end(), name) != m_hideByUI.end();
}

void UIFXActive::Apply() {
    const bool active = showCount == 0;
    // SetActive can run OnEnable, which recounts and comes back here; the comparison ends that
    // loop.
    if (GetGameObject()->ActiveSelf() != active) GetGameObject()->SetActive(active);
}

void UIFXActive::Recount() {
    // With no dialogs listed, the object's own active state is left alone.
    if (m_hideByUI.empty()) return;
    int count = 0;
    for (const std::string& name : m_hideByUI) {
        auto dlg = OVUIManager::GetUIDlgByLuaName(name);
        if (dlg && dlg->IsShow()) ++count;
    }
    showCount = count;
    Apply();
}

void UIFXActive::OnDlgShow(const std::string& name) {
    // Activating objects can run Awake or OnDestroy and change the shared list, so the loop walks
    // a copy.
    const auto snapshot = Instances();
    for (const auto& fx : snapshot) {
        if (!fx || fx->m_hideByUI.empty() || !fx->Lists(name)) continue;
        ++fx->showCount;
        fx->Apply();
    }
}

void UIFXActive::OnDlgHide(const std::string& name) {
    const auto snapshot = Instances();
    // Counting afresh instead of subtracting means that a hide followed by a destroy cannot push
    // the count below zero.
    for (const auto& fx : snapshot)
        if (fx && !fx->m_hideByUI.empty() && fx->Lists(name)) fx->Recount();
}

void UIFXActive::OnDlgDestroy(const std::string& name) { OnDlgHide(name); }

std::size_t UIFXActive::LiveCount() {
    return static_cast<std::size_t>(std::count_if(Instances().begin(), Instances().end(),
                                                  [](const engine::Ref<UIFXActive>& r) { return bool(r); }));
}

void UIFXActive::RegisterType() {
    engine::fieldjson::FieldTable<UIFXActive>().Member("m_hideByUI", &UIFXActive::m_hideByUI).Register(TypeName);
}
