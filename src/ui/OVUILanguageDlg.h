#pragma once
// The language dialog ("uilanguage", screen "ui/uilanguage.ui"): lists the configured languages,
// each labelled in its own language, highlights the selected one and confirms by its OK button
// or, on a first start, by itself after a ten-second countdown. For publisher 107 a first start
// shows only a question group instead: keep the proposed language, or switch to "en". The
// language state it reads and changes is OVUILanguage's; applying goes through
// OVUILanguage::ChangeLanguage, which hides this dialog again.
//
// Main thread only; the countdown is a dialog timer.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "ui/Monouilanguage.h"
#include "ui/OVDlgBase.h"

class OVUILanguageDlg : public OVDlgBase<Monouilanguage> {
public:
    static constexpr const char* ResFile = "ui/uilanguage.ui";
    static constexpr const char* LuaName = "uilanguage";
    static constexpr int max_CountdownTime = 10;

    // The dialog of the process, registered with the UI manager on first use; it also becomes
    // the language state's dialog root hider.
    static OVUILanguageDlg& Instance();
    OVUILanguageDlg();

    std::string GetLuaName() override { return LuaName; }
    void OnInit() override {}
    void OnShow() override;
    void OnHide() override;
    void OnDestroy() override {}

    void OnButton_OK();
    void OnButton_Default();
    void OnButton_useenok();
    void OnButton_useencancel();
    // A list item was clicked.
    void SwitchLanguage(const std::string& language);
    void RefreshUI();
    // The countdown tick.
    void Update();

    int CountdownTime() const { return m_CountdownTime; }
    bool IsCountingDown() const { return m_Timer != 0; }
    // The list items in list order (the shown ones), and the language of each.
    std::vector<engine::GameObject*> ListItems() const;
    const std::map<std::string, int>& ItemMap() const { return m_uilist_languageMap; }

private:
    void StopCountdown();
    void ClearList();
    engine::GameObject* AddListItem();
    void HideRoot();

    // Language name -> instance id of its list item.
    std::map<std::string, int> m_uilist_languageMap;
    std::int32_t m_Timer = 0;
    int m_CountdownTime = 0;

    struct Item {
        engine::Ref<engine::GameObject> go;
        std::string language;
    };
    std::vector<Item> m_items;                               // shown, in list order
    std::vector<engine::Ref<engine::GameObject>> m_idle;     // the list's idle pool
    engine::MulticastDelegate<>::Handler m_onOK, m_onDefault, m_onUseenOK, m_onUseenCancel;
};
