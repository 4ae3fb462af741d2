#pragma once
// The component on the root of a dialog's screen objects. It tells its dialog when the root
// starts (its first update while active), is enabled, disabled or destroyed, and offers searches
// below the root. Generated binding components of the framework's own dialogs derive from it and
// bind their widget fields by child path in RegisterUI.

#include <string>
#include <string_view>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

class UIPanelConfig;

class OVMonoDlg : public engine::Behaviour {
public:
    enum EBaseUIEvent : int {
        UOBJ_START = 0,
        UOBJ_DESTROY = 1,
        UOBJ_ENABLE = 2,
        UOBJ_DISABLE = 3,
    };
    using OnBaseUIEvent = engine::MulticastDelegate<int>;

    OnBaseUIEvent onBaseUIEvent;

    // The root's panel configuration, looked up once (null when the root has none).
    UIPanelConfig* uiPanelConfig();

    // Binds widget fields; nothing here.
    virtual void RegisterUI() {}

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The UI manager's searches from the root's transform.
    engine::Transform* FindObjectPath(std::string_view path) const;
    engine::Transform* FindObject(std::string_view name, bool bRecursive) const;
    template <class T>
    T* FindUIObject(std::string_view name, bool bRecursive) const {
        engine::Transform* t = FindObject(name, bRecursive);
        return t ? t->GetGameObject()->GetComponent<T>() : nullptr;
    }
    template <class T>
    T* FindUIObjectPath(std::string_view path) const {
        engine::Transform* t = FindObjectPath(path);
        return t ? t->GetGameObject()->GetComponent<T>() : nullptr;
    }

private:
    void Raise(int e);

    engine::Ref<UIPanelConfig> m_uipanelconfig;
};
