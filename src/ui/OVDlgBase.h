#pragma once
// The dialog: loads its screen from the bundle named by its resource file name, after the
// bundles it depends on (each held by one reference while the screen is up), instantiates the
// screen under the canvas its panel configuration names, puts a T (OVMonoDlg or a binding
// component derived from it) on the root, follows the root's start and destruction, shows and
// hides the root, and tells its script table (the Lua global named by the script name) every
// change of state and visibility.
//
// Script notices (only while NeedCallLua() answers true):
//   "<name>.onDlgState(<name>, <state>)" at every change of state,
//   "<name>.onDlgShow(<name>, <true|false>)" when the visibility told last changes,
//   <name>.onInit(), onShow(), onHide(), onCommonDestroy() (or onDestroy() without it);
// and, for every dialog, the broadcasts "UIManager.onDlgShow(<name>)" and
// "UIManager.onDlgHide(<name>)". A script name that is not a plain Lua identifier is never put
// into a chunk (logged instead).
//
// Bundle references: a dependency loaded for the screen holds one reference until the dialog
// unloads, its load is cancelled or fails, or its root is destroyed by other means.
//
// Main thread only. Create dialogs with OVUIManager::CreateDlg<D>() so that they are shared
// and registered.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/OVDefine.h"
#include "core/OVTimerManager.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaStack.h"
#include "ui/IOVDlgBase.h"
#include "ui/OVLuaUIDlg.h"
#include "ui/OVMonoDlg.h"
#include "ui/OVUIManager.h"
#include "ui/OVUITimer.h"
#include "ui/UIFXActive.h"
#include "ui/UIFXShow.h"
#include "ui/UIPanelConfig.h"
#include "ui/UIReverseActiveEx.h"
#include "ui/widgets/UICompTable.h"

template <class T>
class OVDlgBase : public IOVDlgBase {
    static_assert(std::is_base_of_v<OVMonoDlg, T>, "a dialog's root component derives from OVMonoDlg");

public:
    OVDlgBase() = default;

    // ---- IOVDlgBase, in slot order
    void Release() override {
        if (m_luaHandle != 0) OVLuaHandleTable::Instance().Remove(m_luaHandle);
        m_luaHandle = 0;
    }
    OVMonoDlg* GetMonoDlg() override { return monoDlg.Get(); }
    bool IsLoaded() override { return m_dlgstate == E_LOADED || m_dlgstate == E_INITED; }
    bool IsShow() override { return m_dlgstate == E_INITED && monoDlg && monoDlg->GetGameObject()->ActiveSelf(); }

    void SetShow(bool bValue) override {
        switch (m_dlgstate) {
            case E_NEW:
                m_defaultActive = bValue;
                if (bValue) Load();
                NotifyShow();
                break;
            case E_LOADING:
                if (bValue) {
                    m_defaultActive = true;
                } else {
                    CancelLoad(false);
                }
                NotifyShow();
                break;
            case E_LOADED: {
                engine::GameObject* root = RootObject();
                if (!root || root->ActiveSelf() == bValue) return;
                root->SetActive(bValue);
                NotifyShow();
                break;
            }
            case E_INITED: {
                engine::GameObject* root = RootObject();
                if (!root || root->ActiveSelf() == bValue) return;
                root->SetActive(bValue);
                NotifyShow();
                if (bValue)
                    DoShow();
                else
                    DoHide();
                break;
            }
        }
    }

    bool IsFakeHidden() override {
        engine::GameObject* root = RootObject();
        return IsLoaded() && root && root->GetTransform()->localPosition().x != 0;
    }
    void SetFakeHidden(bool bValue) override {
        engine::GameObject* root = RootObject();
        if (!IsLoaded() || !root) return;
        root->GetTransform()->SetLocalPosition(bValue ? engine::Vector3{-100000, 0, 0} : engine::Vector3{0, 0, 0});
        root->SetLayer(bValue ? OVDefine::LayerHidden : OVDefine::LayerUI);
    }

    std::string GetResFileName() override { return m_resFileName; }
    void SetResFileName(const std::string& fileName) override { m_resFileName = fileName; }

    void Preload() override {
        m_defaultActive = false;
        Load();
    }

    void Unload() override {
        switch (m_dlgstate) {
            case E_NEW:
                return;
            case E_LOADING:
                CancelLoad(true);
                return;
            case E_LOADED:
            case E_INITED: {
                GiveBackDepends();
                m_dlgstate = E_NEW;
                NotifyState();
                NotifyShow();
                T* root = monoDlg.Get();
                if (root) root->onBaseUIEvent -= m_onRootEvent;
                DoDestroy();
                if (root) OVObjectNameManager::Destroy(root->GetGameObject());
                monoDlg.Reset();
                return;
            }
        }
    }

    std::int32_t StartTimer(float duration, std::function<void()> handler, bool once) override {
        OVTimerManager& timers = OVTimerManager::Instance();
        const std::int32_t uid = timers.GetTimerUID();
        timers.AddTimer(OVTimerManager::ETimerChannel::UI,
                        std::make_unique<OVUITimer>(uid, duration, std::move(handler), once, weak_from_this()));
        return uid;
    }

    void doSafeFunc(std::function<void()> action) override {
        if (!action) return;
        if (IsLoaded())
            action();
        else
            m_willBeCalledAction.push_back(std::move(action));
    }
    // Runs the deferred actions in order and forgets them.
    void doSafeFunc() {
        std::vector<std::function<void()>> actions;
        actions.swap(m_willBeCalledAction);
        for (auto& a : actions) a();
    }

    void SetLuaName(const std::string& luaName) override { m_luaName = luaName; }
    std::string GetLuaName() override { return m_luaName; }

    std::intptr_t GetLuaIntPtr() override {
        if (m_luaHandle == 0) {
            std::shared_ptr<IOVDlgBase> self = weak_from_this().lock();
            if (self) m_luaHandle = OVLuaHandleTable::Instance().Add<IOVDlgBase>(std::move(self));
        }
        return m_luaHandle;
    }

    void AddCustomDepend(const std::string& fileName) override {
        if (!listCustomDepends) listCustomDepends.emplace();
        listCustomDepends->push_back(fileName);
        m_bCustomDepend = true;
    }
    void RemoveCustomDepend() override {
        listCustomDepends.reset();
        m_bCustomDepend = true;
    }

    void SetPanelLayer(int layer) override {
        if (UIPanelConfig* cfg = PanelConfig()) cfg->SetNewLayer(layer);
    }
    int GetPanelLayer() override {
        UIPanelConfig* cfg = PanelConfig();
        return cfg ? cfg->Layer : 0;
    }

    void PlayAnimation(const std::string& animationName, int priority, bool jumpToEnd, bool replay) override {
        engine::GameObject* root = RootObject();
        engine::Animation* anim = root ? root->GetComponent<engine::Animation>() : nullptr;
        if (!anim) return;
        if (animationName.empty()) {
            anim->Play();
            anim->Sample();
            return;
        }
        if (!anim->Play(animationName)) return;
        if (engine::AnimationState* state = anim->GetState(animationName)) {
            state->layer = priority;
            if (jumpToEnd)
                state->SetNormalizedTime(1);
            else if (replay)
                state->SetNormalizedTime(0);
        }
        anim->Sample();
    }

    float GetAnimationLength(const std::string& animationName) override {
        engine::GameObject* root = RootObject();
        engine::Animation* anim = root ? root->GetComponent<engine::Animation>() : nullptr;
        if (!anim || animationName.empty()) return 0;
        std::shared_ptr<engine::AnimationClip> clip = anim->GetClip(animationName);
        return clip ? clip->length : 0;
    }

    void PlayAnimator(const std::string& name, int layer, float normalizedTime) override {
        engine::Animator* animator = RootAnimator();
        if (!animator) return;
        animator->speed = 1;
        if (name.empty())
            animator->Play(0, layer, normalizedTime);
        else
            animator->Play(name, layer, normalizedTime);
    }
    void SetAnimatorEnabled(bool bEnabled) override {
        if (engine::Animator* animator = RootAnimator()) animator->SetEnabled(bEnabled);
    }
    // The name is not consulted: any state of layer 0 that has not run to its end counts.
    bool IsPlayingAnimator(const std::string&) override {
        engine::Animator* animator = RootAnimator();
        return animator && animator->IsActiveAndEnabled() &&
               animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1 && animator->speed != 0;
    }
    void StopAnimator() override {
        if (engine::Animator* animator = RootAnimator()) animator->speed = 0;
    }

    void SetCanvasAlpha(float alpha) override {
        engine::GameObject* root = RootObject();
        if (!root) return;
        if (!m_canvasGroup) {
            engine::CanvasGroup* group = root->GetComponent<engine::CanvasGroup>();
            if (!group) group = root->AddComponent<engine::CanvasGroup>();
            m_canvasGroup = engine::Ref<engine::CanvasGroup>(group);
        }
        if (m_canvasGroup) m_canvasGroup->SetAlpha(alpha);
    }

    // The root's component table first; a name it lacks is searched for below the root.
    OVUIObject* GetUIObject(const std::string& name) override {
        engine::GameObject* root = RootObject();
        if (!root) return nullptr;
        if (UICompTable* table = root->GetComponent<UICompTable>()) {
            if (engine::RectTransform* rect = table->GetCompByName(name))
                return OVUIManager::ToUIObject(rect->GetTransform());
        }
        return OVUIManager::FindOVUIObject(root->GetTransform(), name);
    }
    // The root's component table's entry; null without a table or outside it.
    OVUIObject* GetUIObject(int index) override {
        engine::GameObject* root = RootObject();
        UICompTable* table = root ? root->GetComponent<UICompTable>() : nullptr;
        engine::RectTransform* rect = table ? table->GetCompByIndex(index) : nullptr;
        return rect ? OVUIManager::ToUIObject(rect->GetTransform()) : nullptr;
    }

    int GetCanvasType() override {
        UIPanelConfig* cfg = PanelConfig();
        return cfg ? cfg->canvastype() : 0;
    }
    void SetCanvasType(int nType) override {
        if (UIPanelConfig* cfg = PanelConfig()) cfg->SetNewCanvasType(nType);
    }
    void RemoveFullScreen() override {
        if (IsFullScreen()) OVUIManager::RemoveFullScreenDlg(this);
    }
    bool IsFullScreen() override {
        UIPanelConfig* cfg = PanelConfig();
        return cfg && cfg->IsFullScreen;
    }

    // ---- the dialog classes' own operations
    virtual bool NeedCallLua() { return true; }
    virtual void OnInit() { UIReverseActiveEx::OnDlgInit(GetLuaName()); }
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnDestroy() {}

    // The script table's function "<script name>.<name>" with no argument or one; false (and
    // nothing called) when the scripts lack it or the host is not running. A script error
    // throws LuaScriptError, as every call into the scripts does.
    bool CallLua(const std::string& name) { return OVLuaUIDlg::CallDlgFunction(GetLuaName(), name, {}); }
    template <class A>
    bool CallLua(const std::string& name, const A& arg) {
        return OVLuaUIDlg::CallDlgFunction(GetLuaName(), name, [&arg](lua_State* L) { OVLuaStack::PushArg(L, arg); });
    }
    // Runs "<script name>.<name>(<script name>, <value>)"; errors are logged by the host.
    void CallLuaScript(const std::string& name, int value) {
        OVLuaUIDlg::RunDlgNotice(GetLuaName(), name, std::to_string(value));
    }
    void CallLuaScript(const std::string& name, bool value) {
        OVLuaUIDlg::RunDlgNotice(GetLuaName(), name, value ? "true" : "false");
    }

    OVDlgBaseState GetState() const { return m_dlgstate; }
    T* GetRoot() const { return monoDlg.Get(); }
    // The dependency list the next (or current) load uses; null when there is none.
    const std::vector<std::string>* GetCustomDepends() const {
        return listCustomDepends ? &*listCustomDepends : nullptr;
    }
    int GetCustomDependLoadIndex() const { return m_nCustomDependLoadIndex; }
    std::uint32_t GetLoadAssetID() const { return m_loadAssetID; }
    bool IsManaged() const { return true; }

protected:
    engine::Ref<T> monoDlg;
    OVDlgBaseState m_dlgstate = E_NEW;
    std::string m_resFileName;
    std::string m_luaName;
    std::optional<std::vector<std::string>> listCustomDepends;
    int m_nCustomDependLoadIndex = 0;
    bool m_bCustomDepend = false;
    std::uint32_t m_loadAssetID = 0;
    bool m_defaultActive = true;
    bool m_ShowStateNotified = false;
    bool m_LastNotifiedShowState = false;
    std::int32_t m_luaHandle = 0;
    std::vector<std::function<void()>> m_willBeCalledAction;
    engine::Ref<engine::CanvasGroup> m_canvasGroup;

private:
    engine::GameObject* RootObject() const {
        T* root = monoDlg.Get();
        return root ? root->GetGameObject() : nullptr;
    }
    UIPanelConfig* PanelConfig() const {
        T* root = monoDlg.Get();
        return root ? root->uiPanelConfig() : nullptr;
    }
    engine::Animator* RootAnimator() const {
        engine::GameObject* root = RootObject();
        return root ? root->GetComponent<engine::Animator>() : nullptr;
    }

    // The callbacks are made once, so that a pending request can be detached by their identity.
    // They reach the dialog through a weak owner and do nothing once it is gone.
    void EnsureDelegates() {
        if (m_delegatesMade) return;
        m_delegatesMade = true;
        std::weak_ptr<IOVDlgBase> weak = weak_from_this();
        auto self = [weak]() -> OVDlgBase* {
            std::shared_ptr<IOVDlgBase> p = weak.lock();
            return static_cast<OVDlgBase*>(p.get());
        };
        m_onDependLoad = LoadAction([self](const AssetObject&, const std::string&, AssetType) {
            if (OVDlgBase* d = self()) d->OnDependLoad();
        });
        m_onDependFailed = LoadFailedAction([self](LoadFailedReason, const std::string&, AssetType) {
            if (OVDlgBase* d = self()) d->OnLoadFailed();
        });
        m_onScreenLoad = LoadAction([self](const AssetObject& obj, const std::string& name, AssetType) {
            if (OVDlgBase* d = self()) d->OnResoureLoad(obj, name);
        });
        m_onScreenFailed = LoadFailedAction([self](LoadFailedReason, const std::string&, AssetType) {
            if (OVDlgBase* d = self()) d->OnLoadFailed();
        });
        m_onRootEvent = OVMonoDlg::OnBaseUIEvent::Handler([self](int e) {
            if (OVDlgBase* d = self()) d->OnMonoBaseUIEvent(e);
        });
    }

    // Keeps the id only when no newer request was made inside this one (a callback answered at
    // once may already have asked for the next bundle).
    void Request(bool dependency, const std::string& file) {
        const std::uint64_t serial = ++m_requestSerial;
        OVAssetsManager& assets = OVAssetsManager::Instance();
        const std::uint32_t id = dependency
                                     ? assets.LoadUIDependency(file, m_onDependLoad, AssetType::UI, m_onDependFailed)
                                     : assets.LoadUI(file, m_onScreenLoad, AssetType::UI, m_onScreenFailed);
        if (serial == m_requestSerial) m_loadAssetID = id;
    }

    void Load() {
        if (m_dlgstate != E_NEW) return;
        EnsureDelegates();
        if (!listCustomDepends && !m_bCustomDepend) {
            if (const std::vector<std::string>* table = OVUIManager::Instance().GetUIDependency(m_resFileName))
                listCustomDepends = *table;
        }
        m_dlgstate = E_LOADING;
        NotifyState();
        NotifyShow();
        m_nCustomDependLoadIndex = 0;
        if (listCustomDepends && !listCustomDepends->empty())
            Request(true, (*listCustomDepends)[0]);
        else
            Request(false, m_resFileName);
    }

    void OnDependLoad() {
        if (m_dlgstate != E_LOADING || !listCustomDepends) return;
        const std::vector<std::string>& list = *listCustomDepends;
        if (m_nCustomDependLoadIndex >= static_cast<int>(list.size())) return;
        OVAssetsManager::Instance().IncAssetBundleRefCount(list[m_nCustomDependLoadIndex]);
        ++m_nCustomDependLoadIndex;
        if (m_nCustomDependLoadIndex < static_cast<int>(list.size()))
            Request(true, list[m_nCustomDependLoadIndex]);
        else
            Request(false, m_resFileName);
    }

    // Nothing is told to the scripts; the references of the dependencies that did load go back,
    // so a dialog that fails and is shown again holds each dependency once.
    void OnLoadFailed() {
        if (m_dlgstate != E_LOADING) return;
        GiveBackDepends();
        m_dlgstate = E_NEW;
        m_loadAssetID = 0;
    }

    void OnResoureLoad(const AssetObject& obj, const std::string& name) {
        if (m_dlgstate != E_LOADING) return;
        m_loadAssetID = 0;
        m_dlgstate = E_LOADED;
        NotifyState();
        engine::Object* instance = obj ? OVObjectNameManager::Instantiate(name, obj.get(), AssetType::UI) : nullptr;
        if (auto* go = dynamic_cast<engine::GameObject*>(instance)) {
            T* root = go->AddComponent<T>();
            if (root) {
                monoDlg = engine::Ref<T>(root);
                if (go->ActiveSelf() != m_defaultActive) go->SetActive(m_defaultActive);
                root->onBaseUIEvent += m_onRootEvent;
                UIPanelConfig* cfg = root->uiPanelConfig();
                engine::GameObject* canvas = OVUIManager::Instance().GetCanvas(cfg ? cfg->canvastype() : 0);
                engine::Transform* t = go->GetTransform();
                t->SetParent(canvas ? canvas->GetTransform() : nullptr, false);
                t->SetLocalPosition({0, 0, 0});
                t->SetLocalScale({1, 1, 1});
                go->SetName(obj->GetName());
            }
        }
        NotifyShow();
    }

    void OnMonoBaseUIEvent(int e) {
        if (e == OVMonoDlg::UOBJ_START) {
            m_dlgstate = E_INITED;
            NotifyState();
            OnInit();
            NotifyShow();
            if (NeedCallLua()) CallLua("onInit");
            DoShow();
        } else if (e == OVMonoDlg::UOBJ_DESTROY) {
            m_dlgstate = E_NEW;
            NotifyState();
            NotifyShow();
            if (T* root = monoDlg.Get()) root->onBaseUIEvent -= m_onRootEvent;
            monoDlg.Reset();
            GiveBackDepends();
            DoDestroy();
        }
    }

    void DoShow() {
        OnShow();
        if (NeedCallLua()) CallLua("onShow");
        const std::string name = GetLuaName();
        if (IsShow()) {
            OVLuaUIDlg::RunBroadcast("UIManager.onDlgShow", name);
            UIFXActive::OnDlgShow(name);
            if (IsFullScreen()) OVUIManager::AddFullScreenDlg(this);
        }
        UIFXShow::OnDlgShow(name);
    }

    void DoHide() {
        if (IsFullScreen()) OVUIManager::RemoveFullScreenDlg(this);
        OnHide();
        if (NeedCallLua()) CallLua("onHide");
        const std::string name = GetLuaName();
        UIFXActive::OnDlgHide(name);
        UIFXShow::OnDlgHide(name);
        OVLuaUIDlg::RunBroadcast("UIManager.onDlgHide", name);
    }

    void DoDestroy() {
        OVUIManager::RemoveFullScreenDlg(this);
        OnDestroy();
        if (NeedCallLua() && !CallLua("onCommonDestroy")) CallLua("onDestroy");
        const std::string name = GetLuaName();
        UIFXActive::OnDlgDestroy(name);
        UIFXShow::OnDlgDestroy(name);
    }

    // While loading: the references taken so far go back, the callbacks leave the pending
    // request (which completes and fills the cache), state E_NEW.
    void CancelLoad(bool keepDefaultActive) {
        GiveBackDepends();
        OVAssetsManager& assets = OVAssetsManager::Instance();
        assets.RemoveLoad(m_loadAssetID, m_onDependLoad, {}, m_onDependFailed);
        assets.RemoveLoad(m_loadAssetID, m_onScreenLoad, {}, m_onScreenFailed);
        m_loadAssetID = 0;
        if (!keepDefaultActive) m_defaultActive = false;
        m_dlgstate = E_NEW;
        NotifyState();
        NotifyShow();
    }

    void GiveBackDepends() {
        if (listCustomDepends) {
            const std::vector<std::string>& list = *listCustomDepends;
            for (int i = 0; i < m_nCustomDependLoadIndex && i < static_cast<int>(list.size()); ++i)
                OVAssetsManager::Instance().DecAssetBundleRefCount(list[i]);
        }
        m_nCustomDependLoadIndex = 0;
    }

    void NotifyState() {
        if (NeedCallLua()) CallLuaScript("onDlgState", static_cast<int>(m_dlgstate));
    }
    void NotifyShow() {
        if (!NeedCallLua()) return;
        const bool show = IsShow();
        if (m_ShowStateNotified && show == m_LastNotifiedShowState) return;
        m_LastNotifiedShowState = show;
        m_ShowStateNotified = true;
        CallLuaScript("onDlgShow", show);
    }

    bool m_delegatesMade = false;
    std::uint64_t m_requestSerial = 0;
    LoadAction m_onDependLoad;
    LoadFailedAction m_onDependFailed;
    LoadAction m_onScreenLoad;
    LoadFailedAction m_onScreenFailed;
    OVMonoDlg::OnBaseUIEvent::Handler m_onRootEvent;
};
