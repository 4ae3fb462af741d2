/*
 * Connects dialogs and Lua scripts in both directions. Scripts call the static functions here,
 * which take arguments from the Lua stack and return how many results they pushed; native code
 * reaches scripts through CallDlgFunction, RunDlgNotice and RunBroadcast. A dialog travels to Lua
 * as a numeric handle that is resolved anew on each method call, so a handle that resolves to
 * nothing turns setters into no-ops and queries into a default answer. RegisterLua has to run
 * before scripts can use any of it.
 */
#include "ui/OVLuaUIDlg.h"

#include <array>

#include "core/OVLogManager.h"
#include "engine/text/Format.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaRegister.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVLuaStack.h"
#include "ui/IOVDlgBase.h"
#include "ui/OVLuaUIObject.h"
#include "ui/OVMonoDlg.h"
#include "ui/OVUIManager.h"

namespace {

// Called without a dialog, so their own arguments start at stack index 1.
const OVLuaRegister::Entry kGlobals[] = {
    OV_LUA_ENTRY(OVLuaUIDlg, CS_GetUIDlg),
    OV_LUA_ENTRY(OVLuaUIDlg, CS_GetUIObjectByPath),
};

// Called on a dialog handle, which takes stack index 1; the script's own arguments start at 2.
const OVLuaRegister::Entry kMethods[] = {
    OV_LUA_ENTRY(OVLuaUIDlg, IsLoaded),
    OV_LUA_ENTRY(OVLuaUIDlg, IsShow),
    OV_LUA_ENTRY(OVLuaUIDlg, SetShow),
    OV_LUA_ENTRY(OVLuaUIDlg, IsFakeHidden),
    OV_LUA_ENTRY(OVLuaUIDlg, SetFakeHidden),
    OV_LUA_ENTRY(OVLuaUIDlg, Preload),
    OV_LUA_ENTRY(OVLuaUIDlg, Unload),
    OV_LUA_ENTRY(OVLuaUIDlg, GetUIObject),
    OV_LUA_ENTRY(OVLuaUIDlg, GetUIObjectByIndex),
    OV_LUA_ENTRY(OVLuaUIDlg, GetUIObjectByPath),
    OV_LUA_ENTRY(OVLuaUIDlg, AddCustomDepend),
    OV_LUA_ENTRY(OVLuaUIDlg, RemoveCustomDepend),
    OV_LUA_ENTRY(OVLuaUIDlg, SetPanelLayer),
    OV_LUA_ENTRY(OVLuaUIDlg, GetPanelLayer),
    OV_LUA_ENTRY(OVLuaUIDlg, PlayAnimation),
    OV_LUA_ENTRY(OVLuaUIDlg, PlayAnimator),
    OV_LUA_ENTRY(OVLuaUIDlg, GetAnimationLength),
    OV_LUA_ENTRY(OVLuaUIDlg, IsPlayingAnimator),
    OV_LUA_ENTRY(OVLuaUIDlg, StopAnimator),
    OV_LUA_ENTRY(OVLuaUIDlg, SetAnimatorEnabled),
    OV_LUA_ENTRY(OVLuaUIDlg, SetCanvasAlpha),
    OV_LUA_ENTRY(OVLuaUIDlg, SetCanvasType),
    OV_LUA_ENTRY(OVLuaUIDlg, GetCanvasType),
    OV_LUA_ENTRY(OVLuaUIDlg, RemoveFullScreen),
    OV_LUA_ENTRY(OVLuaUIDlg, IsFullScreen),
};

// Words that have the shape of an identifier but that Lua refuses as a variable name. Keep the
// array size equal to the number of words when changing the list.
constexpr std::array<std::string_view, 22> kReserved = {
    "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
    "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};

// Resolves the handle at index 1. The result can be null, so each caller tests it before use.
IOVDlgBase* Self(lua_State* L) { return OVLuaUIDlg::ToDlg(L, 1); }

// Pushes exactly one value whatever happens. Nil tells a script that the dialog is gone, where
// false is a real answer from a living one; both count as false in a plain Lua condition.
int PushBoolOrNil(lua_State* L, IOVDlgBase* dlg, bool (IOVDlgBase::*get)()) {
    if (dlg)
        OVLuaStack::PushBool(L, (dlg->*get)());
    else
        lua_pushnil(L);
    return 1;
}

// A chunk made from a name that could be anything is never run.
bool CheckName(const std::string& luaName, const std::string& chunkWhat) {
    if (OVLuaUIDlg::IsLuaIdentifier(luaName)) return true;
    OVLogManager::Instance().LogError("OVDlgBase script name \"{0}\" is not a Lua identifier; {1} is not run", luaName,
                                      chunkWhat);
    return false;
}

}  // namespace

// Metatable is the same key PushDlg and ToDlg use, which is what ties the handles they exchange to
// the methods registered here.
void OVLuaUIDlg::RegisterLua(lua_State* L) {
    OVLuaRegister::Globals(L, kGlobals);
    OVLuaRegister::Class(L, Metatable, kMethods);
}

// ---------------------------------------------------------------- handles

void OVLuaUIDlg::PushDlg(lua_State* L, IOVDlgBase* dlg) {
    // A null dialog and a dialog whose number is 0 are treated alike: both reach the script as
    // nil.
    const std::intptr_t number = dlg ? dlg->GetLuaIntPtr() : 0;
    if (number == 0) {
        lua_pushnil(L);
        return;
    }
    OVLuaHandleTable::PushHandle(L, static_cast<std::int32_t>(number), Metatable);
}

// Reads the handle number stored under Metatable, then looks the dialog up in the table. Do not
// keep the pointer beyond the current call; later calls resolve the handle again.
IOVDlgBase* OVLuaUIDlg::ToDlg(lua_State* L, int idx) {
    return OVLuaHandleTable::Instance().Resolve<IOVDlgBase>(OVLuaHandleTable::ToHandle(L, idx, Metatable));
}

void OVLuaUIDlg::PushUIObject(lua_State* L, OVUIObject* node) { OVLuaUIObject::Push(L, node); }

// ---------------------------------------------------------------- globals

int OVLuaUIDlg::CS_GetUIDlg(lua_State* L) {
    // The shared pointer keeps the dialog alive while its handle is pushed. Lua receives only a
    // number and no share in the ownership.
    const std::shared_ptr<IOVDlgBase> dlg = OVUIManager::GetUIDlgByLuaName(OVLuaStack::ToString(L, 1));
    PushDlg(L, dlg.get());
    return 1;
}

int OVLuaUIDlg::CS_GetUIObjectByPath(lua_State* L) {
    PushUIObject(L, OVUIManager::Instance().FindOVUIObjectPath(OVLuaStack::ToString(L, 1)));
    return 1;
}

// ---------------------------------------------------------------- methods

int OVLuaUIDlg::IsLoaded(lua_State* L) { return PushBoolOrNil(L, Self(L), &IOVDlgBase::IsLoaded); }
int OVLuaUIDlg::IsShow(lua_State* L) { return PushBoolOrNil(L, Self(L), &IOVDlgBase::IsShow); }
int OVLuaUIDlg::IsFakeHidden(lua_State* L) { return PushBoolOrNil(L, Self(L), &IOVDlgBase::IsFakeHidden); }

int OVLuaUIDlg::SetShow(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->SetShow(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIDlg::SetFakeHidden(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->SetFakeHidden(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIDlg::Preload(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->Preload();
    return 0;
}

int OVLuaUIDlg::Unload(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->Unload();
    return 0;
}

int OVLuaUIDlg::GetUIObject(lua_State* L) {
    IOVDlgBase* dlg = Self(L);
    // Nodes are looked up only in a loaded dialog; before that a null node is passed on.
    PushUIObject(L, dlg && dlg->IsLoaded() ? dlg->GetUIObject(OVLuaStack::ToString(L, 2)) : nullptr);
    return 1;
}

int OVLuaUIDlg::GetUIObjectByIndex(lua_State* L) {
    IOVDlgBase* dlg = Self(L);
    PushUIObject(L, dlg && dlg->IsLoaded() ? dlg->GetUIObject(OVLuaStack::ToInt(L, 2)) : nullptr);
    return 1;
}

int OVLuaUIDlg::GetUIObjectByPath(lua_State* L) {
    IOVDlgBase* dlg = Self(L);
    OVUIObject* node = nullptr;
    // The search starts at this dialog's own root, whereas CS_GetUIObjectByPath asks the UI
    // manager without naming a root.
    if (dlg && dlg->IsLoaded()) {
        if (OVMonoDlg* root = dlg->GetMonoDlg())
            node = OVUIManager::FindOVUIObjectPath(root->GetTransform(), OVLuaStack::ToString(L, 2));
    }
    PushUIObject(L, node);
    return 1;
}

int OVLuaUIDlg::AddCustomDepend(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->AddCustomDepend(OVLuaStack::ToString(L, 2));
    return 0;
}

int OVLuaUIDlg::RemoveCustomDepend(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->RemoveCustomDepend();
    return 0;
}

int OVLuaUIDlg::SetPanelLayer(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->SetPanelLayer(OVLuaStack::ToInt(L, 2));
    return 0;
}

int OVLuaUIDlg::GetPanelLayer(lua_State* L) {
    IOVDlgBase* dlg = Self(L);
    // An unresolved dialog also answers 0, so a script cannot tell it from a dialog whose layer is
    // 0.
    OVLuaStack::PushNumber(L, dlg ? dlg->GetPanelLayer() : 0);
    return 1;
}

int OVLuaUIDlg::PlayAnimation(lua_State* L) {
    IOVDlgBase* dlg = Self(L);
    if (!dlg) return 0;
    const std::string name = OVLuaStack::ToString(L, 2);
    const int priority = OVLuaStack::ToInt(L, 3);
    bool jumpToEnd = false;
    bool replay = false;
    // The count includes the dialog itself. dlg:PlayAnimation("Open", 1) gives 3, so both flags
    // stay false; a fourth value makes both flags be read from the stack.
    if (lua_gettop(L) >= 4) {
        jumpToEnd = OVLuaStack::ToBool(L, 4);
        replay = OVLuaStack::ToBool(L, 5);
    }
    dlg->PlayAnimation(name, priority, jumpToEnd, replay);
    return 0;
}

int OVLuaUIDlg::PlayAnimator(lua_State* L) {
    IOVDlgBase* dlg = Self(L);
    if (!dlg) return 0;
    // Optional arguments are recognised by stack height: dlg:PlayAnimator("Idle") gives 2 and uses
    // layer 0 and time 0, and a third value supplies the layer.
    const int top = lua_gettop(L);
    const int layer = top >= 3 ? OVLuaStack::ToInt(L, 3) : 0;
    const float time = top >= 4 ? OVLuaStack::ToFloat(L, 4) : 0.0f;
    dlg->PlayAnimator(OVLuaStack::ToString(L, 2), layer, time);
    return 0;
}

int OVLuaUIDlg::GetAnimationLength(lua_State* L) {
    IOVDlgBase* dlg = Self(L);
    const std::string name = OVLuaStack::ToString(L, 2);
    // An empty name is answered with 0 without asking the dialog.
    OVLuaStack::PushNumber(L, dlg && !name.empty() ? dlg->GetAnimationLength(name) : 0.0);
    return 1;
}

int OVLuaUIDlg::IsPlayingAnimator(lua_State* L) {
    IOVDlgBase* dlg = Self(L);
    // Pushes nothing here, unlike IsFullScreen, which answers false; a script assigning the result
    // to a variable gets nil.
    if (!dlg) return 0;
    OVLuaStack::PushBool(L, dlg->IsPlayingAnimator(OVLuaStack::ToString(L, 2)));
    return 1;
}

int OVLuaUIDlg::StopAnimator(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->StopAnimator();
    return 0;
}

int OVLuaUIDlg::SetAnimatorEnabled(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->SetAnimatorEnabled(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIDlg::SetCanvasAlpha(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->SetCanvasAlpha(OVLuaStack::ToFloat(L, 2));
    return 0;
}

int OVLuaUIDlg::SetCanvasType(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->SetCanvasType(OVLuaStack::ToInt(L, 2));
    return 0;
}

int OVLuaUIDlg::GetCanvasType(lua_State* L) {
    IOVDlgBase* dlg = Self(L);
    OVLuaStack::PushNumber(L, dlg ? dlg->GetCanvasType() : 0);
    return 1;
}

int OVLuaUIDlg::RemoveFullScreen(lua_State* L) {
    if (IOVDlgBase* dlg = Self(L)) dlg->RemoveFullScreen();
    return 0;
}

int OVLuaUIDlg::IsFullScreen(lua_State* L) {
    IOVDlgBase* dlg = Self(L);
    OVLuaStack::PushBool(L, dlg ? dlg->IsFullScreen() : false);
    return 1;
}

// ---------------------------------------------------------------- calls into the scripts

bool OVLuaUIDlg::IsLuaIdentifier(std::string_view name) {
    // Must come first, since the next check reads the first character.
    if (name.empty()) return false;
    // Plain ASCII ranges keep the result independent of the locale and turn away the bytes of
    // accented or other non-ASCII letters.
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    // The comparison is case-sensitive: "end" is refused and "End" passes, as in Lua itself.
    // "Dlg_2" passes too, while "2Dlg" and "Dlg-2" have failed above.
    for (std::string_view word : kReserved)
        if (name == word) return false;
    return true;
}

// Calls a function of the dialog's script table directly, with arguments that the push callback
// places on the stack. True means the function was found and called; it says nothing about how the
// call went, since the result of Call is not passed on.
bool OVLuaUIDlg::CallDlgFunction(const std::string& luaName, const std::string& function,
                                 const std::function<void(lua_State*)>& push) {
    OVLuaScripteManager& host = OVLuaScripteManager::Instance();
    lua_State* L = host.State();
    if (!host.IsInit() || !L) return false;
    const std::string fullName = luaName + "." + function;
    // This height is restored on each path below, so the caller's stack stays balanced.
    const int top = lua_gettop(L);
    if (!OVLuaGateway::PushFunction(L, fullName)) {
        lua_settop(L, top);
        return false;
    }
    int nargs = 0;
    if (push) {
        push(L);
        // Counts whatever push left above the function. With a starting height of 3, the function
        // sits at 4, and two arguments bring the height to 6: 6 - 3 - 1 = 2.
        nargs = lua_gettop(L) - top - 1;
    }
    OVLuaGateway::Call(L, fullName, nargs, 0);
    lua_settop(L, top);
    return true;
}

// Tells a script by running a line of source text rather than through the stack. "ShopDlg",
// "OnShow" and "true" become ShopDlg.OnShow(ShopDlg, true), with the table passed explicitly as
// the first argument. The value is inserted as Lua source, so a string has to arrive with its own
// quotes.
void OVLuaUIDlg::RunDlgNotice(const std::string& luaName, const std::string& function, const std::string& value) {
    // A dialog without a script table (an empty name) has nobody to tell.
    if (luaName.empty()) return;
    const std::string target = luaName + "." + function;
    // The full target is passed only for the log line, which names the call that was not run.
    if (!CheckName(luaName, target)) return;
    OVLuaScripteManager::Instance().CallLuaScript(engine::Format("{0}({1}, {2})", target, luaName, value));
}

// Runs a global function with the dialog's table as its argument: "OnDlgClosed" and "ShopDlg"
// become OnDlgClosed(ShopDlg). An empty name is allowed here, unlike in RunDlgNotice, and gives a
// call without arguments, OnDlgClosed().
void OVLuaUIDlg::RunBroadcast(const std::string& function, const std::string& luaName) {
    if (!luaName.empty() && !CheckName(luaName, function)) return;
    OVLuaScripteManager::Instance().CallLuaScript(engine::Format("{0}({1})", function, luaName));
}
