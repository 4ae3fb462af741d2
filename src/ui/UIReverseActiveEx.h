#pragma once
// The generalisation of UIReverseActive over nodes of other dialogs: each target is named by a
// dialog's script name, "/", and a path below that dialog's root. A target is active exactly
// when none of the components naming it (its owners) is active in the hierarchy. Targets in a
// dialog that loads after its owners get their state when that dialog is initialised.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

class UIReverseActiveEx : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIReverseActiveEx";

    std::vector<std::string> targetUIComPaths;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SetTargetUIComActive();

    // Every path that contains the dialog's script name and has an owner is brought up to date
    // through its first owner.
    static void OnDlgInit(const std::string& dlgName);
    // The owners of a path (empty when none).
    static std::vector<UIReverseActiveEx*> Owners(const std::string& path);
    static void RegisterType();

private:
    using Owners_t = std::vector<engine::Ref<UIReverseActiveEx>>;
    static std::map<std::string, Owners_t>& Dic();
};
