#pragma once
// Decorations a weak device goes without: below its graphic level the listed objects are
// deactivated and the listed animators and clip animations disabled; at or above it they are
// switched back. Only what differs is touched. Runs on the first frame and whenever the scripts
// change the UI graphic level.

#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"
#include "engine/ui/ObjectPath.h"
#include "ui/widgets/UIGraphicLevel.h"

class UIGraphicControl : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIGraphicControl";
    static EUIGraphicLevel SystemGraphicLevel;
    EUIGraphicLevel SelfGraphicLevel = EUIGraphicLevel::Level_Low;
    std::vector<engine::ObjectPathRef<engine::GameObject>> deactiveObjects;
    std::vector<engine::ObjectPathRef<engine::Animator>> disableAnimators;
    std::vector<engine::ObjectPathRef<engine::Animation>> disableAnimations;

    bool IsOn() const { return uigraphic::IsOn(SystemGraphicLevel, SelfGraphicLevel); }
    void Refresh();
    void Start() override { Refresh(); }

    // Every control alive in the loaded scenes (active objects or not).
    static std::vector<UIGraphicControl*> All();
    UIGraphicControl();
    ~UIGraphicControl() override;
};
