/*
 * Creates the joystick dialog on demand and fits a movement stick to each root that starts. OnInit
 * builds the stick and keeps a reference to it, which OnHide and the script call then use. Both do
 * nothing while there is no stick.
 */
#include "ui/OVUIJoystick.h"

#include "engine/scene/GameObject.h"
#include "script/OVLuaStack.h"
#include "ui/OVUIManager.h"

namespace {
// Set by the first Instance() call, so Existing() can answer without creating the dialog.
OVUIJoystick* s_existing = nullptr;
}

OVUIJoystick& OVUIJoystick::Instance() {
    static const std::shared_ptr<OVUIJoystick> s_instance = [] {
        auto dlg = OVUIManager::CreateDlg<OVUIJoystick>();
        s_existing = dlg.get();
        return dlg;
    }();
    return *s_instance;
}

OVUIJoystick* OVUIJoystick::Existing() { return s_existing; }

OVUIJoystick::OVUIJoystick() {
    m_luaName = LuaName;
    m_resFileName = ResFile;
}

void OVUIJoystick::OnInit() {
    // Dropped first, so that a root without a touch zone does not leave the previous root's stick
    // referenced.
    joystick.Reset();
    Monouijoystick* ui = GetRoot();
    if (!ui || !ui->group_touchzone) return;
    UIJoystick* stick = ui->group_touchzone->GetGameObject()->AddComponent<UIJoystick>();
    joystick = engine::Ref<UIJoystick>(stick);
    stick->HideOnRelease = false;
    stick->JoystickBase = ui->image_background;
    stick->Stick = ui->image_joystick;
    stick->TouchZone = ui->group_touchzone;
    // A background 200 wide lets the stick move 100 from the centre; without a background the
    // range is 0.
    stick->MovementRange = ui->image_background ? ui->image_background->preferredWidth() / 2 : 0;
    stick->MoveBase = false;
    // Called last, once the parts, the range and the switches are in place.
    stick->Init();
}

void OVUIJoystick::OnHide() {
    // Acts as if the finger had been lifted, since a real release may not reach the stick once the
    // dialog is hidden.
    if (UIJoystick* stick = joystick.Get()) stick->OnPointerUp();
}

int OVUIJoystick::CS_SetJoystickHideOnRelease(lua_State* L) {
    OVUIJoystick* dlg = Existing();
    // Uses Existing() so that a script call does not create the dialog. The value lasts until the
    // next OnInit, which puts a new stick with false in place.
    if (UIJoystick* stick = dlg ? dlg->GetJoystick() : nullptr) stick->HideOnRelease = OVLuaStack::ToBool(L, 1);
    return 0;
}
