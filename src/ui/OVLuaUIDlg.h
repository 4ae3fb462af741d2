#pragma once
// The dialog script API: the globals CS_GetUIDlg and CS_GetUIObjectByPath and the metatable
// "OVUIDlg", whose methods forward to the dialog of the handle (argument 1). A handle whose
// dialog has been released answers as the table of the API says for a gone object (nil, 0 or
// false) and changes nothing. Registered third in the host's order.
//
// Also the dialogs' way into their script tables: calls of "<script name>.<function>" and the
// notice chunks, which are built only from script names that are plain Lua identifiers.

#include <functional>
#include <string>
#include <string_view>

#include "lualib/LuaApi.h"

class IOVDlgBase;
class OVUIObject;

class OVLuaUIDlg {
public:
    static constexpr const char* Metatable = "OVUIDlg";

    static void RegisterLua(lua_State* L);

    // ---- globals
    static int CS_GetUIDlg(lua_State* L);
    static int CS_GetUIObjectByPath(lua_State* L);

    // ---- methods of "OVUIDlg", in registration order
    static int IsLoaded(lua_State* L);
    static int IsShow(lua_State* L);
    static int SetShow(lua_State* L);
    static int IsFakeHidden(lua_State* L);
    static int SetFakeHidden(lua_State* L);
    static int Preload(lua_State* L);
    static int Unload(lua_State* L);
    static int GetUIObject(lua_State* L);
    static int GetUIObjectByIndex(lua_State* L);
    static int GetUIObjectByPath(lua_State* L);
    static int AddCustomDepend(lua_State* L);
    static int RemoveCustomDepend(lua_State* L);
    static int SetPanelLayer(lua_State* L);
    static int GetPanelLayer(lua_State* L);
    static int PlayAnimation(lua_State* L);
    static int PlayAnimator(lua_State* L);
    static int GetAnimationLength(lua_State* L);
    static int IsPlayingAnimator(lua_State* L);
    static int StopAnimator(lua_State* L);
    static int SetAnimatorEnabled(lua_State* L);
    static int SetCanvasAlpha(lua_State* L);
    static int SetCanvasType(lua_State* L);
    static int GetCanvasType(lua_State* L);
    static int RemoveFullScreen(lua_State* L);
    static int IsFullScreen(lua_State* L);

    // Pushes a dialog's handle (allocated on its first hand-over); nil for none.
    static void PushDlg(lua_State* L, IOVDlgBase* dlg);
    // The dialog of the handle at idx, or null when it is not a dialog handle or is gone.
    static IOVDlgBase* ToDlg(lua_State* L, int idx);
    // A UI node as the binding layer's object (its one Lua value); nil for null.
    static void PushUIObject(lua_State* L, OVUIObject* node);

    // ---- calls from dialogs into their script tables
    // Letters, digits and "_", not starting with a digit, and not a reserved word.
    static bool IsLuaIdentifier(std::string_view name);
    // Calls "<luaName>.<function>" with the argument `push` leaves (none without it); false when
    // the host is not running or the scripts lack the function. Script errors throw.
    static bool CallDlgFunction(const std::string& luaName, const std::string& function,
                                const std::function<void(lua_State*)>& push);
    // Runs "<luaName>.<function>(<luaName>, <value>)" through the host (errors logged there).
    static void RunDlgNotice(const std::string& luaName, const std::string& function, const std::string& value);
    // Runs "<function>(<luaName>)", e.g. "UIManager.onDlgShow(uibag)".
    static void RunBroadcast(const std::string& function, const std::string& luaName);
};
