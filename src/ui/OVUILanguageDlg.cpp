/*
 * Runs the language dialog on top of the state held by OVUILanguage. OnShow picks one of two
 * layouts, the language list or the publisher 107 question, and on a first start with the list it
 * also begins the countdown. Clicking a list item changes only the selected language, and
 * RefreshUI repaints the highlights and texts from that state. Applying is left to
 * OVUILanguage::ChangeLanguage, which comes back through the registered hider to HideRoot. List
 * items are pooled, so showing the dialog again reuses the objects of the last show.
 */
#include "ui/OVUILanguageDlg.h"

#include <algorithm>

#include "core/OVTimerManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/PlatformHelper.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVUILanguage.h"
#include "ui/OVUIManager.h"

namespace {

constexpr int kVarnuPublisher = 107;
constexpr const char* kEnglish = "en";

// Gives 0 when there is no platform bridge, so the publisher 107 branches are not taken then.
int PlatformId() {
    PlatformHelper* bridge = PlatformHelper::Instance();
    return bridge ? bridge->GetPlatformId() : 0;
}

OVUILanguage& Lang() { return OVUILanguage::Instance(); }

std::string LangText(const std::string& language, const char* key) {
    return Lang().GetMultipleTextByType(language, key);
}

// A null object, a path that does not resolve and a missing component all end in nullptr, so
// callers need a single test.
template <class T>
T* Child(engine::GameObject* go, const char* path) {
    engine::Transform* t = go ? OVUIManager::FindObjectPath(go->GetTransform(), path) : nullptr;
    return t ? t->GetGameObject()->GetComponent<T>() : nullptr;
}

void SetChildActive(engine::GameObject* go, const char* path, bool active) {
    engine::Transform* t = go ? OVUIManager::FindObjectPath(go->GetTransform(), path) : nullptr;
    if (t) t->GetGameObject()->SetActive(active);
}

void Attach(const engine::Ref<engine::Button>& button, const engine::MulticastDelegate<>::Handler& handler) {
    if (!button) return;
    // Attached again at every show: the handler goes on once.
    button->onClick -= handler;
    button->onClick += handler;
}

}  // namespace

OVUILanguageDlg& OVUILanguageDlg::Instance() {
    // The initializer runs once, so the hider is registered together with the dialog. The hider
    // calls Instance() only when it is invoked, by which time this static is complete; calling it
    // inside the initializer would re-enter the initialization.
    static const std::shared_ptr<OVUILanguageDlg> s_instance = [] {
        auto dlg = OVUIManager::CreateDlg<OVUILanguageDlg>();
        Lang().SetDialogRootHider([] { OVUILanguageDlg::Instance().HideRoot(); });
        return dlg;
    }();
    return *s_instance;
}

OVUILanguageDlg::OVUILanguageDlg() {
    m_luaName = LuaName;
    m_resFileName = ResFile;
    // The handlers are kept as members so that Attach removes and adds the same handler object at
    // each show.
    m_onOK = engine::MulticastDelegate<>::Handler([this] { OnButton_OK(); });
    m_onDefault = engine::MulticastDelegate<>::Handler([this] { OnButton_Default(); });
    m_onUseenOK = engine::MulticastDelegate<>::Handler([this] { OnButton_useenok(); });
    m_onUseenCancel = engine::MulticastDelegate<>::Handler([this] { OnButton_useencancel(); });
}

// Reached through the hider when a choice is applied or dismissed. The countdown stops first, so
// no later tick can apply a language again; a dialog still in state E_NEW gets no SetShow call.
void OVUILanguageDlg::HideRoot() {
    StopCountdown();
    if (m_dlgstate != E_NEW) SetShow(false);
}

// Can be called at any time: m_Timer is 0 when nothing runs, and it doubles as the flag that
// OnButton_OK and Update test.
void OVUILanguageDlg::StopCountdown() {
    if (m_Timer != 0) OVTimerManager::Instance().StopTimer(m_Timer);
    m_Timer = 0;
}

void OVUILanguageDlg::OnShow() {
    Monouilanguage* ui = GetRoot();
    if (!ui) return;
    OVUILanguage& lang = Lang();
    const bool first = lang.FirstLanguage();
    if (PlatformId() == kVarnuPublisher && first) {
        // The question offers the proposed language or "en". With "en" already selected there is
        // nothing to ask, so the choice is applied at once and the rest of the setup is skipped.
        if (lang.GetSelectedLanguage() == kEnglish) {
            lang.ChangeLanguage(true);
            return;
        }
        if (ui->group_changelanguage) ui->group_changelanguage->SetActive(false);
        if (ui->group_useen) ui->group_useen->SetActive(true);
    } else {
        if (ui->group_changelanguage) ui->group_changelanguage->SetActive(true);
        if (ui->group_useen) ui->group_useen->SetActive(false);
        Attach(ui->button_ok, m_onOK);
        Attach(ui->button_close, m_onDefault);
        if (ui->text_title) ui->text_title->SetText(LangText(lang.GetProposedLanguage(), "titletext"));
        m_uilist_languageMap.clear();
        ClearList();
        for (const OVUILanguage::SysLanguage& language : lang.GetSysLanguageList()) {
            engine::GameObject* item = AddListItem();
            if (!item) break;
            // A copy, because the click handler below captures it and outlives this loop.
            const std::string name = language.languageName;
            m_uilist_languageMap[name] = item->GetInstanceID();
            m_items.push_back({engine::Ref<engine::GameObject>(item), name});
            if (auto* button = Child<engine::Button>(item, "button_language")) {
                // A pooled item still carries the click handler of the language it showed before;
                // without clearing, one click would run both.
                button->onClick.Clear();
                button->onClick += engine::MulticastDelegate<>::Handler([this, name] { SwitchLanguage(name); });
            }
            if (auto* text = Child<engine::Text>(item, "button_language/text_language"))
                text->SetText(LangText(name, "languagetext"));
        }
        if (first) {
            // Showing the dialog again during a first start restarts the count from zero, and
            // stopping the old timer keeps two of them from ticking together.
            StopCountdown();
            m_CountdownTime = 0;
            m_Timer = StartTimer(1.0f, [this] { Update(); }, false);
        }
    }
    RefreshUI();
}

void OVUILanguageDlg::OnHide() { StopCountdown(); }

// Moves the shown items, deactivated, to the idle pool. Items whose object no longer exists are
// dropped.
void OVUILanguageDlg::ClearList() {
    for (Item& item : m_items) {
        if (!item.go) continue;
        item.go->SetActive(false);
        m_idle.push_back(item.go);
    }
    m_items.clear();
}

// Takes the oldest usable object from the idle pool, or clones the template when the pool has
// none. Returns nullptr when the list or the template is missing, and OnShow then stops filling.
engine::GameObject* OVUILanguageDlg::AddListItem() {
    Monouilanguage* ui = GetRoot();
    if (!ui || !ui->uilist_language) return nullptr;
    while (!m_idle.empty()) {
        engine::Ref<engine::GameObject> go = m_idle.front();
        m_idle.erase(m_idle.begin());
        if (!go) continue;
        // Back at the end of the list.
        go->GetTransform()->SetParent(nullptr, false);
        go->GetTransform()->SetParent(ui->uilist_language->GetTransform(), false);
        go->SetActive(true);
        return go.Get();
    }
    engine::Transform* list = ui->uilist_language->GetTransform();
    engine::Transform* templ = OVUIManager::FindObjectPath(list, Monouilanguage::TemplateName);
    if (!templ) return nullptr;
    // The template stays as the pattern, out of the list's shown items.
    templ->GetGameObject()->SetActive(false);
    auto* go = dynamic_cast<engine::GameObject*>(engine::Instantiate(templ->GetGameObject(), list));
    if (!go) return nullptr;
    // OnShow appends to m_items only after this returns, so the size is the new item's index:
    // three fresh clones end in "_0", "_1" and "_2". A reused object keeps its old name.
    go->SetName(std::string(Monouilanguage::TemplateName) + "_" + std::to_string(m_items.size()));
    go->SetActive(true);
    return go;
}

std::vector<engine::GameObject*> OVUILanguageDlg::ListItems() const {
    std::vector<engine::GameObject*> out;
    for (const Item& item : m_items)
        if (item.go) out.push_back(item.go.Get());
    return out;
}

void OVUILanguageDlg::RefreshUI() {
    Monouilanguage* ui = GetRoot();
    if (!ui) return;
    OVUILanguage& lang = Lang();
    const bool first = lang.FirstLanguage();
    // The same condition as in OnShow, so the texts filled here belong to the group that is
    // visible.
    if (PlatformId() == kVarnuPublisher && first) {
        const std::string& proposed = lang.GetProposedLanguage();
        if (ui->text_useen) ui->text_useen->SetText(LangText(proposed, "useentext"));
        if (ui->text_useentitle) ui->text_useentitle->SetText(LangText(proposed, "useentitletext"));
        if (ui->text_useenok) ui->text_useenok->SetText(LangText(proposed, "useenoktext"));
        if (ui->text_useencancel) ui->text_useencancel->SetText(LangText(proposed, "useencanceltext"));
        Attach(ui->button_useenok, m_onUseenOK);
        Attach(ui->button_useencancel, m_onUseenCancel);
        return;
    }
    for (const Item& item : m_items) {
        if (!item.go) continue;
        const bool chosen = item.language == lang.GetSelectedLanguage();
        SetChildActive(item.go.Get(), "button_language/group_chosen", chosen);
        SetChildActive(item.go.Get(), "button_language/group_unchosen", !chosen);
    }
    const std::string& current = lang.GetCurrentLanguage();
    std::string ok = LangText(current, "confirmtext");
    // Shows the seconds left: with a confirm text of "OK" and m_CountdownTime at 3, the button
    // reads "OK(7s)".
    if (first) ok = engine::Format("{0}({1}s)", ok, max_CountdownTime - m_CountdownTime);
    if (ui->text_ok) ui->text_ok->SetText(ok);
    if (ui->text_title) ui->text_title->SetText(LangText(current, "titletext"));
    // A first start has no close button, so it ends with OK or the countdown.
    if (ui->button_close) ui->button_close->GetGameObject()->SetActive(!first);
}

// Ten ticks raise the count from 0 to 10 and repaint the button down to 0s; the tick after that
// applies the selected language. The timer is stopped before ChangeLanguage, so OK can no longer
// apply it a second time.
void OVUILanguageDlg::Update() {
    if (m_CountdownTime < max_CountdownTime) {
        ++m_CountdownTime;
        RefreshUI();
        return;
    }
    if (m_Timer != 0) {
        StopCountdown();
        Lang().ChangeLanguage(true);
    }
}

// Only moves the selection; nothing is saved or applied. Empty, unconfigured and already selected
// names are ignored.
void OVUILanguageDlg::SwitchLanguage(const std::string& language) {
    OVUILanguage& lang = Lang();
    if (language.empty() || !lang.IsConfiguredLanguage(language) || language == lang.GetSelectedLanguage()) return;
    lang.SetSelectedLanguage(language);
    RefreshUI();
}

void OVUILanguageDlg::OnButton_OK() {
    OVUILanguage& lang = Lang();
    if (lang.FirstLanguage()) {
        // OK counts only while the countdown runs, so a press and an elapsed countdown cannot both
        // apply the choice.
        if (m_Timer != 0) {
            StopCountdown();
            lang.ChangeLanguage(true);
        }
        return;
    }
    // After the first start the dialog applies nothing here itself. The scripts are told either
    // that the language is already in force or to ask for confirmation, with the warning written
    // in the newly selected language.
    const std::string selected = lang.GetSelectedLanguage();
    if (selected == lang.GetCurrentLanguage()) {
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVGameClient.RepeatLanguageNotification");
    } else {
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVGameClient.LanguageConfirm",
                                                               LangText(selected, "warningtext"));
    }
}

void OVUILanguageDlg::OnButton_Default() { Lang().ChangeLanguage(false); }

void OVUILanguageDlg::OnButton_useenok() { Lang().ChangeLanguage(true); }

void OVUILanguageDlg::OnButton_useencancel() {
    // The selection must change first, since ChangeLanguage(true) applies whatever is selected.
    Lang().SetSelectedLanguage(kEnglish);
    Lang().ChangeLanguage(true);
}
