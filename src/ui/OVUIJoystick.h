#pragma once
// The joystick dialog ("uijoystick", screen "ui/uijoystick.ui"): carries the local player's
// on-screen movement stick. Each time its root starts it puts a new UIJoystick on the touch
// zone, the stick staying visible when released and its base fixed; the range is half the
// background's width. Hiding the dialog releases the stick so that the player stops.
//
// The scripts show and hide it like any dialog; CS_SetJoystickHideOnRelease changes whether the
// stick hides when released. Main thread only.

#include "engine/core/Ref.h"
#include "ui/Monouijoystick.h"
#include "ui/OVDlgBase.h"
#include "ui/widgets/UIJoystick.h"

struct lua_State;

class OVUIJoystick : public OVDlgBase<Monouijoystick> {
public:
    static constexpr const char* ResFile = "ui/uijoystick.ui";
    static constexpr const char* LuaName = "uijoystick";

    // The dialog of the process, registered with the UI manager on first use.
    static OVUIJoystick& Instance();
    // The dialog when Instance() has made it, else null (never makes it).
    static OVUIJoystick* Existing();
    OVUIJoystick();

    std::string GetLuaName() override { return LuaName; }
    void OnInit() override;
    void OnShow() override {}
    void OnHide() override;
    void OnDestroy() override {}

    // The stick on the current root; null until a root starts and after it goes.
    UIJoystick* GetJoystick() const { return joystick.Get(); }

    // CS_SetJoystickHideOnRelease(hide): the stick's HideOnRelease, when the dialog holds one.
    static int CS_SetJoystickHideOnRelease(lua_State* L);

    engine::Ref<UIJoystick> joystick;
};
