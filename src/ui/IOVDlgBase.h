#pragma once
// What the scripts, the UI manager and the framework's own dialogs know of a dialog: a plain
// object that exists before its screen is loaded and after it is gone. The one implementation is
// OVDlgBase<T>. The virtual operations keep this order (their slot order).
//
// Dialogs are shared objects: the UI manager's registry owns them (created through
// OVUIManager::CreateDlg), so that the handle the scripts hold can pin its dialog.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class OVMonoDlg;
class OVUIObject;

enum OVDlgBaseState : int {
    E_NEW = 0,
    E_LOADING = 1,
    E_LOADED = 2,
    E_INITED = 3,
};

class IOVDlgBase : public std::enable_shared_from_this<IOVDlgBase> {
public:
    virtual ~IOVDlgBase() = default;

    virtual void Release() {}
    virtual void InstanceInit() {}
    virtual OVMonoDlg* GetMonoDlg() = 0;
    virtual bool IsLoaded() = 0;
    virtual bool IsShow() = 0;
    virtual void SetShow(bool bValue) = 0;
    virtual bool IsFakeHidden() = 0;
    virtual void SetFakeHidden(bool bValue) = 0;
    virtual std::string GetResFileName() = 0;
    virtual void SetResFileName(const std::string& fileName) = 0;
    virtual void Preload() = 0;
    virtual void Unload() = 0;
    virtual std::int32_t StartTimer(float duration, std::function<void()> handler, bool once) = 0;
    virtual void doSafeFunc(std::function<void()> action) = 0;
    virtual void SetLuaName(const std::string& luaName) = 0;
    virtual std::string GetLuaName() = 0;
    virtual std::intptr_t GetLuaIntPtr() = 0;
    virtual void AddCustomDepend(const std::string& fileName) = 0;
    virtual void RemoveCustomDepend() = 0;
    virtual void SetPanelLayer(int layer) = 0;
    virtual int GetPanelLayer() = 0;
    virtual void PlayAnimation(const std::string& animationName, int priority, bool jumpToEnd, bool replay) = 0;
    virtual float GetAnimationLength(const std::string& animationName) = 0;
    virtual void PlayAnimator(const std::string& name, int layer, float normalizedTime) = 0;
    virtual void SetAnimatorEnabled(bool bEnabled) = 0;
    virtual bool IsPlayingAnimator(const std::string& name) = 0;
    virtual void StopAnimator() = 0;
    virtual void SetCanvasAlpha(float alpha) = 0;
    virtual OVUIObject* GetUIObject(const std::string& name) = 0;
    virtual OVUIObject* GetUIObject(int index) = 0;
    virtual int GetCanvasType() = 0;
    virtual void SetCanvasType(int nType) = 0;
    virtual void RemoveFullScreen() = 0;
    virtual bool IsFullScreen() = 0;

protected:
    IOVDlgBase() = default;
};
