/*
 * Keeps an object active while at least one of its listed dialogs is shown. Awake registers the
 * component and takes the first count; from then on the static dialog events adjust it through the
 * shared list, which also holds components whose objects are inactive.
 */
#include "ui/UIFXShow.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"
#include "ui/IOVDlgBase.h"
#include "ui/OVUIManager.h"

std::vector<engine::Ref<UIFXShow>>& UIFXShow::Instances() {
    static std::vector<engine::Ref<UIFXShow>> s_list;
    return s_list;
}

void UIFXShow::Awake() {
    Instances().emplace_back(this);
    Recount();
}

void UIFXShow::OnDestroy() {
    std::erase_if(Instances(), [this](const engine::Ref<UIFXShow>& r) { return !r || r.Get() == this; });
}

bool UIFXShow::Lists(const std::string& name) const {
    return std::find(m_ShowByUI.begin(), m_ShowByUI.end(), name) != m_ShowByUI.end();
}

void UIFXShow::Apply() {
    // With two listed dialogs shown the count is 2; hiding one leaves 1 and the object stays
    // active, hiding the other gives 0 and switches it off.
    const bool active = showCount > 0;
    if (GetGameObject()->ActiveSelf() != active) GetGameObject()->SetActive(active);
}

void UIFXShow::Recount() {
    // An object that lists no dialogs keeps the state it has.
    if (m_ShowByUI.empty()) return;
    int count = 0;
    for (const std::string& name : m_ShowByUI) {
        auto dlg = OVUIManager::GetUIDlgByLuaName(name);
        if (dlg && dlg->IsShow()) ++count;
    }
    showCount = count;
    Apply();
}

void UIFXShow::OnDlgShow(const std::string& name) {
    // The copy keeps the loop valid when SetActive wakes or destroys other instances.
    const auto snapshot = Instances();
    for (const auto& fx : snapshot) {
        if (!fx || fx->m_ShowByUI.empty() || !fx->Lists(name)) continue;
        ++fx->showCount;
        fx->Apply();
    }
}

void UIFXShow::OnDlgHide(const std::string& name) {
    const auto snapshot = Instances();
    for (const auto& fx : snapshot)
        if (fx && !fx->m_ShowByUI.empty() && fx->Lists(name)) fx->Recount();
}

// A destroyed dialog needs no step of its own, as the recount no longer finds it shown.
void UIFXShow::OnDlgDestroy(const std::string& name) { OnDlgHide(name); }

std::size_t UIFXShow::LiveCount() {
    return static_cast<std::size_t>(
        std::count_if(Instances().begin(), Instances().end(), [](const engine::Ref<UIFXShow>& r) { return bool(r); }));
}

void UIFXShow::RegisterType() {
    engine::fieldjson::FieldTable<UIFXShow>().Member("m_ShowByUI", &UIFXShow::m_ShowByUI).Register(TypeName);
}
