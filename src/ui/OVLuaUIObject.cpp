/*
 * Gives Lua scripts userdata values for UI nodes and transforms and serves the calls scripts make
 * on them. RegisterLua has to run first: it fills the class tables and records in s_State which
 * interpreter is live. PushValue hands out a box with a weak handle and reuses it through a weak
 * cache, and BoxOf checks a value on its way back before the handle is read. Methods are found in
 * the class table, while a few plain fields are served by Index and NewIndex. Once another
 * interpreter registers, values of the earlier one are treated as gone.
 */
#include "ui/OVLuaUIObject.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventTriggerType.h"
#include "lualib/OVLuaBind.h"
#include "lualib/OVLuaGuard.h"
#include "script/OVLuaClassGlue.h"
#include "script/OVLuaStack.h"
#include "ui/OVUIObject.h"

namespace {

using S = OVLuaStack;
using OVLuaBind::None;

// A method that forwards to one member of the node: a getter of a gone node answers one nil,
// a setter nothing.
template <auto Member, auto Push = None, auto... Read>
constexpr OVLuaGuard::Entry Node(const char* name) {
    // The readers are listed in the order of the member's parameters: SetTextLimitLine lists
    // ToInt, ToFloat and ToBytes for its three arguments. Changing a member's signature means
    // changing its list too.
    return OVLuaBind::Method<&OVLuaUIObject::To, OVLuaBind::Nil, Member, Push, Read...>(name);
}

// Tables with the scripts' global Vector2 / Vector3 as their metatable (defined with the other
// value helpers below).
void PushVector2(lua_State* L, const engine::Vector2& v);
// Declared ahead because kMethods needs both functions as template arguments before their bodies
// appear.
void PushVector3(lua_State* L, const engine::Vector3& v);

// The high and the low half, two results.
int PushUInt64Pair(lua_State* L, std::uint64_t value) {
    S::PushInt64Pair(L, value);
    return 2;
}

// The scripts ask for one coordinate at a time.
float ScreenPosX(OVUIObject& node) { return node.GetScreenPos().x; }
// x and y come from two separate script calls, each asking the node afresh, so a node that moves
// in between gives a mixed pair.
float ScreenPosY(OVUIObject& node) { return node.GetScreenPos().y; }
float UICameraPosX(OVUIObject& node) { return node.GetUICameraPos().x; }
float UICameraPosY(OVUIObject& node) { return node.GetUICameraPos().y; }

// The strings are the names scripts call, and several share a member: SetPureText and
// SetPureTextNoCache, GetTextHeight and GetTextPreferredHeight, SetSprite and SetUIImage. A change
// to such a member reaches both names. Where OVLuaUIObject::To is the reader, as in SetParent and
// RemoveListItem, an argument that is gone or not a node arrives as null. UnlockScrollrect and
// SetListItemInMaskCenter return a value despite their setter-like names. Guarded entries have
// their own function because they read the stack in a way the readers can't express.
const OVLuaGuard::Entry kMethods[] = {
    OVLuaGuard::Guarded<&OVLuaUIObject::GetOVUIObject>("GetOVUIObject"),
    Node<&OVUIObject::GetName, &S::PushBytes>("GetName"),
    Node<&OVUIObject::GetFullPath, &S::PushBytes>("GetFullPath"),
    Node<&OVUIObject::GetParent, &OVLuaUIObject::Push>("GetParent"),
    Node<&OVUIObject::FindChild, &OVLuaUIObject::Push, &S::ToBytes>("FindChild"),
    Node<&OVUIObject::FindChildEX, &OVLuaUIObject::Push, &S::ToBytes>("FindChildEX"),
    Node<&OVUIObject::FindChildPath, &OVLuaUIObject::Push, &S::ToBytes>("FindChildPath"),
    Node<&OVUIObject::SetEventRepeatAvoid, None, &S::ToBool>("SetEventRepeatAvoid"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetUserData>("SetUserData"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetUserData>("GetUserData"),
    Node<&OVUIObject::SetUserDataNumber, None, &S::ToDouble>("SetUserDataNumber"),
    Node<&OVUIObject::GetUserDataNumber, &S::PushNumber>("GetUserDataNumber"),
    Node<&OVUIObject::SetUserDataUInt64, None, &S::ToUInt64Pair>("SetUserDataUInt64"),
    Node<&OVUIObject::GetUserDataUInt64, &PushUInt64Pair>("GetUserDataUInt64"),
    OVLuaGuard::Guarded<&OVLuaUIObject::RegListener>("RegListener"),
    Node<&OVUIObject::SetText, None, &S::ToBytes>("SetText"),
    Node<&OVUIObject::SetPureTextNoCache, None, &S::ToString>("SetPureTextNoCache"),
    Node<&OVUIObject::SetPureTextNoCache, None, &S::ToString>("SetPureText"),
    Node<&OVUIObject::SetTextWithEllipsis, None, &S::ToString>("SetTextWithEllipsis"),
    Node<&OVUIObject::SetTextLimitLine, None, &S::ToInt, &S::ToFloat, &S::ToBytes>("SetTextLimitLine"),
    Node<&OVUIObject::GetText, &S::PushBytes>("GetText"),
    Node<&OVUIObject::GetTextWidth, &S::PushNumber>("GetTextWidth"),
    Node<&OVUIObject::GetTextHeight, &S::PushNumber>("GetTextHeight"),
    Node<&OVUIObject::GetTextHeight, &S::PushNumber>("GetTextPreferredHeight"),
    Node<&OVUIObject::SetTextAlign, None, &S::ToInt>("SetTextAlign"),
    Node<&OVUIObject::IsTextEmpty, &S::PushBool>("IsTextEmpty"),
    Node<&OVUIObject::GetCharacterLimit, &S::PushNumber>("GetCharacterLimit"),
    Node<&OVUIObject::ValueTo, None, &S::ToFloat, &S::ToFloat, &S::ToFloat, &S::ToString>("ValueTo"),
    Node<&OVUIObject::GetPosX, &S::PushNumber>("GetPosX"),
    Node<&OVUIObject::GetPosY, &S::PushNumber>("GetPosY"),
    Node<&OVUIObject::SetPos, None, &S::ToFloat, &S::ToFloat>("SetPos"),
    Node<&OVUIObject::GetScale, &PushVector3>("GetScale"),
    Node<&OVUIObject::SetRectTransformScale, None, &S::ToFloat, &S::ToFloat>("SetRectTransformScale"),
    Node<&OVUIObject::SetRotationZ, None, &S::ToFloat>("SetRotationZ"),
    Node<&OVUIObject::GetRotationZ, &S::PushNumber>("GetRotationZ"),
    Node<&OVUIObject::GetWidth, &S::PushNumber>("GetWidth"),
    Node<&OVUIObject::GetHeight, &S::PushNumber>("GetHeight"),
    Node<&OVUIObject::SetWidth, None, &S::ToFloat>("SetWidth"),
    Node<&OVUIObject::SetHeight, None, &S::ToFloat>("SetHeight"),
    Node<&OVUIObject::GetRectWidth, &S::PushNumber>("GetRectWidth"),
    Node<&OVUIObject::GetRectHeight, &S::PushNumber>("GetRectHeight"),
    Node<&ScreenPosX, &S::PushNumber>("GetScreenPosX"),
    Node<&ScreenPosY, &S::PushNumber>("GetScreenPosY"),
    Node<&UICameraPosX, &S::PushNumber>("GetUICameraPosX"),
    Node<&UICameraPosY, &S::PushNumber>("GetUICameraPosY"),
    Node<&OVUIObject::GetCanvasPos, &PushVector2>("GetCanvasPos"),
    Node<&OVUIObject::SetCanvasPos, None, &S::ToInt, &S::ToInt, &S::ToInt, &S::ToInt, &S::ToInt, &S::ToInt>(
        "SetCanvasPos"),
    Node<&OVUIObject::ResetPosForPad>("ResetPosForPad"),
    Node<&OVUIObject::MoveTo, None, &S::ToFloat, &S::ToFloat, &S::ToFloat>("MoveTo"),
    Node<&OVUIObject::SetParent, None, &OVLuaUIObject::To>("SetParent"),
    Node<&OVUIObject::BringToFront>("BringToFront"),
    Node<&OVUIObject::BringToBack>("BringToBack"),
    Node<&OVUIObject::SetAllChildActive, None, &S::ToBool>("SetAllChildActive"),
    Node<&OVUIObject::SetRebuildLayoutImmediate>("SetRebuildLayoutImmediate"),
    Node<&OVUIObject::SetActive, None, &S::ToBool>("SetActive"),
    Node<&OVUIObject::IsActive, &S::PushBool>("IsActive"),
    Node<&OVUIObject::IsActiveInHierarchy, &S::PushBool>("IsActiveInHierarchy"),
    Node<&OVUIObject::SetVisible, None, &S::ToBool>("SetVisible"),
    Node<&OVUIObject::IsVisible, &S::PushBool>("IsVisible"),
    Node<&OVUIObject::IsCanvasGroup, &S::PushBool>("IsCanvasGroup"),
    Node<&OVUIObject::SetCanvasAlpha, None, &S::ToFloat>("SetCanvasAlpha"),
    Node<&OVUIObject::GetCanvasAlpha, &S::PushNumber>("GetCanvasAlpha"),
    Node<&OVUIObject::SetInteractable, None, &S::ToBool>("SetInteractable"),
    Node<&OVUIObject::SetEnabled, None, &S::ToBool>("SetEnabled"),
    Node<&OVUIObject::GetEnabled, &S::PushBool>("GetEnabled"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetTraceWorldPos>("SetTraceWorldPos"),
    Node<&OVUIObject::SetTraceOff>("SetTraceOff"),
    Node<&OVUIObject::SetTraceActor, None, &S::ToUInt, &S::ToInt, &S::ToUInt>("SetTraceActor"),
    Node<&OVUIObject::SetTraceDropItem, None, &S::ToInt>("SetTraceDropItem"),
    Node<&OVUIObject::SetTraceOffset, None, &S::ToFloat, &S::ToFloat>("SetTraceOffset"),
    Node<&OVUIObject::GetToggleOn, &S::PushBool>("GetToggleOn"),
    Node<&OVUIObject::GetToggleGroupAnyOn, &S::PushBool>("GetToggleGroupAnyOn"),
    Node<&OVUIObject::SetToggleOn, None, &S::ToBool>("SetToggleOn"),
    Node<&OVUIObject::SetToggleOnWithoutNotify, None, &S::ToBool>("SetToggleOnWithoutNotify"),
    Node<&OVUIObject::NotifyValueChanged>("NotifyValueChanged"),
    Node<&OVUIObject::SetToggleInteractable, None, &S::ToBool>("SetToggleInteractable"),
    Node<&OVUIObject::SetSliderValue, None, &S::ToFloat>("SetSliderValue"),
    Node<&OVUIObject::GetSliderValue, &S::PushNumber>("GetSliderValue"),
    Node<&OVUIObject::SetSliderMin, None, &S::ToFloat>("SetSliderMin"),
    Node<&OVUIObject::SetSliderMax, None, &S::ToFloat>("SetSliderMax"),
    Node<&OVUIObject::GetSliderMin, &S::PushNumber>("GetSliderMin"),
    Node<&OVUIObject::GetSliderMax, &S::PushNumber>("GetSliderMax"),
    Node<&OVUIObject::IsSliderWholeNumber, &S::PushBool>("IsSliderWholeNumber"),
    Node<&OVUIObject::UnlockScrollrect, &S::PushBool, &S::ToBool>("UnlockScrollrect"),
    Node<&OVUIObject::HasScroll, &S::PushBool>("HasScroll"),
    Node<&OVUIObject::ScrollrectToCenter, None, &S::ToBytes, &S::ToInt>("ScrollrectToCenter"),
    Node<&OVUIObject::InitPage>("InitPage"),
    Node<&OVUIObject::ScrollPre>("ScrollPre"),
    Node<&OVUIObject::ScrollNext>("ScrollNext"),
    Node<&OVUIObject::SetSprite, None, &S::ToBytes>("SetSprite"),
    Node<&OVUIObject::SetSprite, None, &S::ToBytes>("SetUIImage"),
    Node<&OVUIObject::SetAtlasSprite, None, &S::ToString, &S::ToString>("SetAtlasSprite"),
    Node<&OVUIObject::ClearImage>("ClearImage"),
    Node<&OVUIObject::SetImageGray, None, &S::ToBool>("SetImageGray"),
    Node<&OVUIObject::SetImageEnable, None, &S::ToBool>("SetImageEnable"),
    Node<&OVUIObject::SetColor, None, &S::ToBytes>("SetColor"),
    Node<&OVUIObject::SetNativeColor, None, &S::ToFloat, &S::ToFloat, &S::ToFloat, &S::ToFloat>("SetNativeColor"),
    Node<&OVUIObject::SetNativeSize, None, &S::ToBool>("SetNativeSize"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetImagePhoto>("SetImagePhoto"),
    Node<&OVUIObject::SetImagePhotoActive, None, &S::ToBool>("SetImagePhotoActive"),
    Node<&OVUIObject::StopLoadingImagePhoto>("StopLoadingImagePhoto"),
    Node<&OVUIObject::GetSpriteName, &S::PushBytes>("GetSpriteName"),
    Node<&OVUIObject::SetAlpha, None, &S::ToFloat>("SetAlpha"),
    Node<&OVUIObject::GetAlpha, &S::PushNumber>("GetAlpha"),
    Node<&OVUIObject::SetDirty>("SetDirty"),
    Node<&OVUIObject::SetOutlineColor, None, &S::ToBytes>("SetOutlineColor"),
    Node<&OVUIObject::SetUIFrame, None, &S::ToBytes>("SetUIFrame"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetUIFrameTime>("SetUIFrameTime"),
    Node<&OVUIObject::UnloadSprites>("UnloadSprites"),
    Node<&OVUIObject::SetListReposition, None, &S::ToBool>("SetListReposition"),
    Node<&OVUIObject::AddListItem, &OVLuaUIObject::Push>("AddListItem"),
    Node<&OVUIObject::AddListItemFront, &OVLuaUIObject::Push>("AddListItemFront"),
    Node<&OVUIObject::AddMultiItem, &OVLuaUIObject::Push, &S::ToString>("AddMultiItem"),
    Node<&OVUIObject::AddMultiItemFront, &OVLuaUIObject::Push, &S::ToString>("AddMultiItemFront"),
    Node<&OVUIObject::TryAddListItem, &OVLuaUIObject::Push>("TryAddListItem"),
    Node<&OVUIObject::TryAddMultiItem, &OVLuaUIObject::Push, &S::ToString>("TryAddMultiItem"),
    Node<&OVUIObject::EndTryAddListItem>("EndTryAddListItem"),
    Node<&OVUIObject::RemoveListItem, None, &OVLuaUIObject::To>("RemoveListItem"),
    Node<&OVUIObject::RemoveListItemByIndex, None, &S::ToInt>("RemoveListItemByIndex"),
    Node<&OVUIObject::RemoveAllListItem>("RemoveAllListItem"),
    Node<&OVUIObject::IdleListItemByIndex, None, &S::ToInt>("IdleListItemByIndex"),
    Node<&OVUIObject::IdleAllListItem>("IdleAllListItem"),
    Node<&OVUIObject::GetListItemCount, &S::PushNumber>("GetListItemCount"),
    Node<&OVUIObject::GetListItemByIndex, &OVLuaUIObject::Push, &S::ToInt>("GetListItemByIndex"),
    Node<&OVUIObject::PlayFlyIn>("PlayFlyIn"),
    Node<&OVUIObject::StopFlyIn>("StopFlyIn"),
    Node<&OVUIObject::MoveThenRemoveAll, None, &S::ToFloat, &S::ToFloat, &S::ToFloat>("MoveThenRemoveAll"),
    Node<&OVUIObject::ScrollUIListToBottom, None, &S::ToFloat>("ScrollUIListToBottom"),
    Node<&OVUIObject::ScrollListToNextItem, None, &S::ToInt>("ScrollListToNextItem"),
    Node<&OVUIObject::isAutoScrolling, &S::PushBool>("isAutoScrolling"),
    Node<&OVUIObject::GetListCellWidth, &S::PushNumber>("GetListCellWidth"),
    Node<&OVUIObject::GetListCellHeight, &S::PushNumber>("GetListCellHeight"),
    Node<&OVUIObject::IsListLoopMode, &S::PushBool>("IsListLoopMode"),
    Node<&OVUIObject::GetListLoopModeCount, &S::PushNumber>("GetListLoopModeCount"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetListLoopModeCount>("SetListLoopModeCount"),
    Node<&OVUIObject::AddListLoopMode, None, &S::ToInt>("AddListLoopMode"),
    Node<&OVUIObject::RemoveListLoopMode>("RemoveListLoopMode"),
    Node<&OVUIObject::IsListLoopAtEnd, &S::PushBool>("IsListLoopAtEnd"),
    Node<&OVUIObject::GetListLoopStartIndex, &S::PushNumber>("GetListLoopStartIndex"),
    Node<&OVUIObject::GetListLoopEndIndex, &S::PushNumber>("GetListLoopEndIndex"),
    Node<&OVUIObject::SetListItemInMaskCenter, &S::PushNumber, &S::ToInt>("SetListItemInMaskCenter"),
    Node<&OVUIObject::SetListItemInMaskCenterHorizontal, None, &S::ToInt>("SetListItemInMaskCenterHorizontal"),
};

// These go into the same table as the methods, so the class table is also the metatable of node
// values. BoxOf relies on that when it compares a value's metatable with classRef.
const OVLuaGuard::Entry kNodeMeta[] = {
    OVLuaGuard::Guarded<&OVLuaUIObject::Index>("__index"), OVLuaGuard::Guarded<&OVLuaUIObject::NewIndex>("__newindex"),
    OVLuaGuard::Guarded<&OVLuaUIObject::Eq>("__eq"),       OVLuaGuard::Guarded<&OVLuaUIObject::ToString>("__tostring"),
    OVLuaGuard::Guarded<&OVLuaUIObject::Gc>("__gc"),
};

// Transforms need their own set because their boxes hold another type: the finalizer and the
// comparison must cast to the right Box.
const OVLuaGuard::Entry kTransformMeta[] = {
    OVLuaGuard::Guarded<&OVLuaUIObject::TransformEq>("__eq"),
    OVLuaGuard::Guarded<&OVLuaUIObject::TransformToString>("__tostring"),
    OVLuaGuard::Guarded<&OVLuaUIObject::TransformGc>("__gc"),
};

// Registry key that keeps the sentinel reachable while the interpreter runs. Registering again
// overwrites the entry, which frees the earlier sentinel for collection.
constexpr const char* kOpenKey = "OVLuaUIObject.open";

// The engine object a value stands for, as a weak handle.
template <class T>
struct Box {
    // Ref has a constructor and destructor that Lua knows nothing about, so PushValue builds the
    // box with placement new and the __gc functions destroy it by hand.
    engine::Ref<T> ref;
};

// Registry references, meaningful only in the interpreter whose registry issued them. The same
// numbers in another registry would name unrelated values, so users check IsLiveState first.
struct ClassRefs {
    int classRef = LUA_NOREF;
    int cacheRef = LUA_NOREF;  // instance id -> value, weak values
};

// The interpreter the classes were last filled in. Its registry tells its threads apart from
// those of any other interpreter; the sentinel's finalizer marks it closed.
struct LiveState {
    // Used for comparison only, never dereferenced.
    const void* registry = nullptr;
    // A Lua thread of our own, for work that starts from C++ without a calling lua_State, such as
    // Forget.
    lua_State* work = nullptr;
    // Goes up by one with each RegisterLua and is not reset on close, so a number kept from an
    // earlier interpreter does not match a later one. 0 stands for no interpreter.
    std::uint32_t generation = 0;
    // False before the first registration and after the current sentinel is finalized; the
    // liveness tests below all depend on it.
    bool open = false;
    ClassRefs node;
    ClassRefs transform;
};
// There is one record, so one interpreter is live at a time. Registering a second one takes the
// record over, and pushes into the first then give nil.
LiveState s_State;

// All coroutines of an interpreter share one registry table, so its address identifies the
// interpreter where the lua_State pointers would differ.
const void* RegistryOf(lua_State* L) { return lua_topointer(L, LUA_REGISTRYINDEX); }

int SentinelGc(lua_State* L) {
    // The number is the generation written when this sentinel was created, which may be older than
    // the current one.
    const auto* generation = static_cast<const std::uint32_t*>(lua_touserdata(L, 1));
    // Only the current sentinel may end the state. If generation 1 is finalized after generation 2
    // has registered, 1 differs from 2 and the new interpreter stays open.
    if (generation && *generation == s_State.generation) {
        // The work thread and the registry belong to the closing interpreter, so both pointers are
        // dropped together with the flag.
        s_State.open = false;
        s_State.work = nullptr;
        s_State.registry = nullptr;
    }
    return 0;
}

// Holds just the finalizer; scripts are not handed the sentinel.
const OVLuaGuard::Entry kSentinelMeta[] = {
    OVLuaGuard::Guarded<&SentinelGc>("__gc"),
};

// A new class table's refs: the table at the top (left there) and a weak-valued cache.
ClassRefs MakeRefs(lua_State* L) {
    ClassRefs refs;
    // luaL_ref pops what it stores, so it gets a copy and the caller keeps the class table on top.
    lua_pushvalue(L, -1);
    refs.classRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    lua_newtable(L);
    // Weak values let a box be collected once no script holds it. With strong values the cache
    // would keep each box handed out until the interpreter closes.
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    refs.cacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
    return refs;
}

template <class T>
void PushValue(lua_State* L, T* object, const ClassRefs& refs) {
    // The references in refs belong to the live interpreter, so a state of any other one gets nil,
    // just like a null or dead object.
    if (!object || !object->IsAlive() || !OVLuaUIObject::IsLiveState(L)) {
        lua_pushnil(L);
        return;
    }
    const int id = object->GetInstanceID();
    // The cache makes repeated pushes of one object give the same userdata, so scripts can use it
    // as a table key.
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs.cacheRef);
    lua_rawgeti(L, -1, id);
    // Finding the id is not enough: the box stored there may point to an object that is gone. It
    // is reused only if its handle still yields this very object; otherwise the entry is replaced
    // below.
    if (lua_isuserdata(L, -1) && static_cast<Box<T>*>(lua_touserdata(L, -1))->ref.Get() == object) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    void* memory = lua_newuserdata(L, sizeof(Box<T>));
    // The box is built before the metatable is attached. In the other order, a collection in
    // between could run __gc on raw memory.
    new (memory) Box<T>{engine::Ref<T>(object)};
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs.classRef);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    // The stack here is cache, value, copy, so index -3 is the cache. Storing pops the copy, and
    // removing the cache then leaves the value alone on top.
    lua_rawseti(L, -3, id);
    lua_remove(L, -2);
}

// The box of a value of the class, or null.
template <class T>
Box<T>* BoxOf(lua_State* L, int idx, const ClassRefs& refs) {
    void* p = lua_touserdata(L, idx);
    // lua_getmetatable comes last because it pushes a value only when it succeeds. Each early
    // return therefore leaves the stack untouched.
    if (!p || refs.classRef == LUA_NOREF || !OVLuaUIObject::IsLiveState(L) || !lua_getmetatable(L, idx)) return nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs.classRef);
    // The metatable's identity is what proves the userdata is a Box of this T. Without the match,
    // the cast below could reinterpret memory of another class or library.
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? static_cast<Box<T>*>(p) : nullptr;
}

// Null when argument 1 is not a node value or its node is gone; callers treat the two cases alike.
OVUIObject* Self(lua_State* L) { return OVLuaUIObject::To(L, 1); }

// Returns 1 for a null node as well, because Push then leaves a nil.
int PushNode(lua_State* L, OVUIObject* node) {
    OVLuaUIObject::Push(L, node);
    return 1;
}

void PushVector2(lua_State* L, const engine::Vector2& v) {
    // The fields are set before the metatable, so a __newindex that scripts define on Vector2 does
    // not run for them. Without a global table of that name the result is a plain table.
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, v.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, v.y);
    lua_setfield(L, -2, "y");
    lua_getglobal(L, "Vector2");
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}

// A table {x =, y =, z =} with the global Vector3 as its metatable when the scripts define one.
void PushVector3(lua_State* L, const engine::Vector3& v) {
    // Same order as in PushVector2: fields first, then the metatable.
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, v.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, v.y);
    lua_setfield(L, -2, "y");
    lua_pushnumber(L, v.z);
    lua_setfield(L, -2, "z");
    lua_getglobal(L, "Vector3");
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}

// idx must be an absolute index such as 3: after the first lua_getfield a negative one would point
// at another slot. A value that is not a table gives (0, 0), and a missing or non-numeric
// coordinate gives 0, so {x = 5} becomes (5, 0).
engine::Vector2 ToVector2(lua_State* L, int idx) {
    engine::Vector2 v{0, 0};
    if (!lua_istable(L, idx)) return v;
    lua_getfield(L, idx, "x");
    v.x = static_cast<float>(lua_tonumber(L, -1));
    lua_getfield(L, idx, "y");
    v.y = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 2);
    return v;
}

// Throws instead of calling lua_error so that the callers' std::string keys are destroyed by
// unwinding, which a longjmp could skip. For the key IsTracing the text is "attempt to index
// IsTracing on a nil value".
[[noreturn]] void NilIndex(const std::string& field) {
    throw std::runtime_error("attempt to index " + field + " on a nil value");
}

void PushEventIds(lua_State* L) {
    OVLuaClassGlue::PushClass(L, "Orvane.UI.EventTriggerType");
    // Relies on the engine's values running from 0 to kEventTriggerTypeCount - 1 without gaps.
    for (int i = 0; i < engine::kEventTriggerTypeCount; ++i) {
        lua_pushinteger(L, i);
        lua_setfield(L, -2, engine::EventTriggerTypeName(static_cast<engine::EventTriggerType>(i)));
    }
    // Event kinds of OVUIObject itself, put in the same script table as the engine's. They are
    // written second, so a name present in both would end up with the value from here.
    const std::pair<const char*, OVUIEventTriggerType> own[] = {
        {"EditEnd", OVUIEventTriggerType::EditEnd},
        {"ToggleValueChanged", OVUIEventTriggerType::ToggleValueChanged},
        {"ScrollbarValueChanged", OVUIEventTriggerType::ScrollbarValueChanged},
        {"SliderValueChanged", OVUIEventTriggerType::SliderValueChanged},
        {"ButtonClick", OVUIEventTriggerType::ButtonClick},
        {"ScrollRectValueChanged", OVUIEventTriggerType::ScrollRectValueChanged},
        {"RichTextClick", OVUIEventTriggerType::RichTextClick},
        {"LoopSetData", OVUIEventTriggerType::LoopSetData},
        {"LongPress", OVUIEventTriggerType::LongPress},
    };
    for (const auto& [name, id] : own) {
        lua_pushinteger(L, static_cast<int>(id));
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

}  // namespace

// ---------------------------------------------------------------- registration

void OVLuaUIObject::RegisterLua(lua_State* L) {
    // The stack ends as it began: lua_setfield and luaL_ref pop what they store, and each class
    // table is popped once its references are taken.
    OVLuaStackCheck check(L, 0, "OVLuaUIObject::RegisterLua");
    // Must go up before anything is allocated below. An allocation can trigger a collection that
    // finalizes the sentinel of an earlier registration, and that one must no longer match the
    // current generation.
    ++s_State.generation;
    s_State.registry = RegistryOf(L);
    s_State.open = true;

    // Closing the interpreter finalizes this, which ends the generation.
    auto* sentinel = static_cast<std::uint32_t*>(lua_newuserdata(L, sizeof(std::uint32_t)));
    *sentinel = s_State.generation;
    // The metatable is attached after the number is written, so the finalizer cannot read an unset
    // generation.
    lua_newtable(L);
    OVLuaGuard::SetFunctions(L, -1, kSentinelMeta);
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kOpenKey);

    // The registry reference keeps the new thread from being collected. Its number is not kept, so
    // the thread stays pinned until the interpreter closes.
    s_State.work = lua_newthread(L);
    luaL_ref(L, LUA_REGISTRYINDEX);

    // Methods and metamethods share this one table, and MakeRefs records it as the class against
    // which BoxOf tests node values.
    OVLuaClassGlue::PushClass(L, OVLuaClassGlue::UIObjectClass);
    OVLuaGuard::SetFunctions(L, -1, kMethods);
    OVLuaGuard::SetFunctions(L, -1, MediaMethods());
    OVLuaGuard::SetFunctions(L, -1, kNodeMeta);
    s_State.node = MakeRefs(L);
    lua_pop(L, 1);

    OVLuaClassGlue::PushClass(L, TransformClass);
    OVLuaGuard::SetFunctions(L, -1, kTransformMeta);
    s_State.transform = MakeRefs(L);
    lua_pop(L, 1);

    PushEventIds(L);
    // Lets the class glue recognize a value whose object is gone through the same boxes and
    // references that were set up above.
    OVLuaClassGlue::SetNullTest(&OVLuaUIObject::IsNull);
}

// Callers keep this number and pass it to IsLive later to learn whether the interpreter they knew
// is still the current one.
std::uint32_t OVLuaUIObject::Generation() { return s_State.open ? s_State.generation : 0; }

// The test against 0 refuses a number taken from Generation while no interpreter was open.
bool OVLuaUIObject::IsLive(std::uint32_t generation) {
    return s_State.open && generation != 0 && generation == s_State.generation;
}

// True for the main state and for any coroutine of the live interpreter, false for null and for
// states of another interpreter.
bool OVLuaUIObject::IsLiveState(lua_State* L) { return L && s_State.open && RegistryOf(L) == s_State.registry; }

// Null when no interpreter is open, so callers must check it. Whoever uses the thread has to leave
// its stack balanced, as Forget does, because it is shared.
lua_State* OVLuaUIObject::WorkState() { return s_State.open ? s_State.work : nullptr; }

// Drops the node's cache entry, so the next push of that id makes a fresh value. Userdata that
// scripts already hold are not touched, and the transform cache is left as it is. Does nothing
// when no interpreter is open.
void OVLuaUIObject::Forget(int instanceId) {
    lua_State* W = WorkState();
    if (!W) return;
    lua_rawgeti(W, LUA_REGISTRYINDEX, s_State.node.cacheRef);
    lua_pushnil(W);
    lua_rawseti(W, -2, instanceId);
    lua_pop(W, 1);
}

// ---------------------------------------------------------------- values

void OVLuaUIObject::Push(lua_State* L, OVUIObject* node) { PushValue(L, node, s_State.node); }

// Null covers three cases that callers can't tell apart: a value of another type, a node that is
// gone, and a state that is not live.
OVUIObject* OVLuaUIObject::To(lua_State* L, int idx) {
    Box<OVUIObject>* box = BoxOf<OVUIObject>(L, idx, s_State.node);
    return box ? box->ref.Get() : nullptr;
}

// Transforms have their own cache and class, so a transform and a node with equal instance ids
// don't collide.
void OVLuaUIObject::PushTransform(lua_State* L, engine::Transform* transform) {
    PushValue(L, transform, s_State.transform);
}

// Accepts transform values only; a node value has a different metatable and gives null.
engine::Transform* OVLuaUIObject::ToTransform(lua_State* L, int idx) {
    Box<engine::Transform>* box = BoxOf<engine::Transform>(L, idx, s_State.transform);
    return box ? box->ref.Get() : nullptr;
}

// Nil, a missing argument and a box whose object is gone count as null. Any other value, such as a
// number or a foreign userdata, does not.
bool OVLuaUIObject::IsNull(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return true;
    if (auto* box = BoxOf<OVUIObject>(L, idx, s_State.node)) return !box->ref;
    if (auto* box = BoxOf<engine::Transform>(L, idx, s_State.transform)) return !box->ref;
    return false;
}

// ---------------------------------------------------------------- metamethods

int OVLuaUIObject::Index(lua_State* L) {
    // Methods first, through the class table (which the built-in chunk patches).
    if (lua_getmetatable(L, 1)) {
        // Raw lookup in the class table comes before the node is examined, so methods can still be
        // fetched and called on a gone node. A script entry with the name of a field below also
        // hides that field.
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        // The metatable is still underneath, but Lua takes just the top value as the single
        // result.
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 2);
    }
    // lua_tostring would turn a numeric key into a string in place, so other key types are
    // answered with nil first.
    if (lua_type(L, 2) != LUA_TSTRING) {
        lua_pushnil(L);
        return 1;
    }
    const std::string key = lua_tostring(L, 2);
    OVUIObject* node = Self(L);
    // Unlike a method lookup, reading a field needs the node itself, so a gone one raises an error
    // even for a name that doesn't exist.
    if (!node) NilIndex(key);
    if (key == "EventRepeatAvoid") {
        OVLuaStack::PushBool(L, node->EventRepeatAvoid);
    } else if (key == "IsTracing") {
        OVLuaStack::PushBool(L, node->IsTracing);
    } else if (key == "TracingActorID") {
        OVLuaStack::PushNumber(L, node->TracingActorID);
    } else if (key == "TraceOffset") {
        // Scripts get a new table, not a view of the field. Writing node.TraceOffset.x changes
        // that copy; to move the offset, a script must assign a whole table back.
        PushVector2(L, node->TraceOffset);
    } else if (key == "_CacheText") {
        OVLuaStack::PushText(L, node->_CacheText);
    } else if (key == "rectTrans") {
        // rectTrans() can return null, and the script then gets nil.
        engine::RectTransform* rect = node->rectTrans();
        PushTransform(L, rect ? rect->GetTransform() : nullptr);
    } else {
        // An unknown name reads as nil, while writing one in NewIndex is an error.
        lua_pushnil(L);
    }
    return 1;
}

int OVLuaUIObject::NewIndex(lua_State* L) {
    // The key is read before the node because the error for a gone node names it.
    const std::string key = OVLuaStack::ToString(L, 2);
    OVUIObject* node = Self(L);
    if (!node) NilIndex(key);
    if (key == "EventRepeatAvoid") {
        node->EventRepeatAvoid = OVLuaStack::ToBool(L, 3);
    } else if (key == "IsTracing") {
        node->IsTracing = OVLuaStack::ToBool(L, 3);
    } else if (key == "TracingActorID") {
        node->TracingActorID = OVLuaStack::ToUInt(L, 3);
    } else if (key == "TraceOffset") {
        // Replaces both coordinates: assigning {x = 3} sets y to 0 and does not keep the old
        // value.
        node->TraceOffset = ToVector2(L, 3);
    } else if (key == "_CacheText") {
        node->_CacheText = OVLuaStack::ToText(L, 3);
    } else if (key == "rectTrans") {
        throw std::runtime_error("the field rectTrans of Orvane.UI.OVUIObject is read only");
    } else {
        // Refusing unknown names keeps scripts from storing their own data on a node by
        // assignment; SetUserData is there for that.
        throw std::runtime_error("Orvane.UI.OVUIObject has no field " + key);
    }
    return 0;
}

int OVLuaUIObject::Eq(lua_State* L) {
    // Comparing userdata addresses would not do: after Forget, the same node can have an old and a
    // new box. The handles are compared instead, and a value that is not a node makes the result
    // false.
    auto* a = BoxOf<OVUIObject>(L, 1, s_State.node);
    auto* b = BoxOf<OVUIObject>(L, 2, s_State.node);
    OVLuaStack::PushBool(L, a && b && a->ref == b->ref);
    return 1;
}

int OVLuaUIObject::ToString(lua_State* L) {
    OVUIObject* node = Self(L);
    // A gone node prints as "null" and raises no error, so logging it works. A node named btnClose
    // prints as "btnClose (OVUIObject)".
    const std::string text = node ? node->GetName() + " (OVUIObject)" : "null";
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int OVLuaUIObject::Gc(lua_State* L) {
    // Casts without BoxOf on purpose: that check fails once the box's interpreter is no longer the
    // live one, and the Ref would then never be destroyed.
    if (void* p = lua_touserdata(L, 1)) static_cast<Box<OVUIObject>*>(p)->~Box();
    return 0;
}

int OVLuaUIObject::TransformEq(lua_State* L) {
    // Same comparison as Eq, against the transform class.
    auto* a = BoxOf<engine::Transform>(L, 1, s_State.transform);
    auto* b = BoxOf<engine::Transform>(L, 2, s_State.transform);
    OVLuaStack::PushBool(L, a && b && a->ref == b->ref);
    return 1;
}

int OVLuaUIObject::TransformToString(lua_State* L) {
    engine::Transform* t = ToTransform(L, 1);
    const std::string text = t ? t->GetGameObject()->GetName() + " (RectTransform)" : "null";
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int OVLuaUIObject::TransformGc(lua_State* L) {
    // As in Gc, the cast skips BoxOf so that the handle is released after its interpreter stops
    // being the live one.
    if (void* p = lua_touserdata(L, 1)) static_cast<Box<engine::Transform>*>(p)->~Box();
    return 0;
}

// ---------------------------------------------------------------- methods with a rule of their own

int OVLuaUIObject::GetOVUIObject(lua_State* L) {
    // Called on the class table with a dot or a colon.
    const int idx = lua_istable(L, 1) ? 2 : 1;
    // With a colon the class table itself is argument 1 and the transform argument 2; with a dot
    // the transform is argument 1. A value that is not a live transform is passed on as null.
    return PushNode(L, OVUIObject::GetOVUIObject(ToTransform(L, idx)));
}

int OVLuaUIObject::SetUserData(lua_State* L) {
    // The value is kept in the node's own data, so GetUserData finds it through any box of the
    // same node.
    if (OVUIObject* node = Self(L)) node->Data().objUserData.Set(L, 2);
    return 0;
}

int OVLuaUIObject::GetUserData(lua_State* L) {
    OVUIObject* node = Self(L);
    // Pushing a null node is how a gone node answers one nil here.
    if (!node) return PushNode(L, nullptr);
    node->Data().objUserData.Push(L);
    return 1;
}

int OVLuaUIObject::RegListener(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return 0;
    OVUIObjectData::ScriptRef function;
    // Anything but a function leaves the reference empty, and the call below still passes it on
    // for that event id.
    if (lua_isfunction(L, 3)) function.Set(L, 3);
    // Argument 2 is an event number such as those PushEventIds publishes to scripts.
    node->RegListener(OVLuaStack::ToInt(L, 2), std::move(function));
    return 0;
}

// A world point as a table {x =, y =, z =} or as three numbers.
int OVLuaUIObject::SetTraceWorldPos(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return 0;
    engine::Vector3 p;
    if (lua_istable(L, 2)) {
        lua_getfield(L, 2, "x");
        lua_getfield(L, 2, "y");
        lua_getfield(L, 2, "z");
        // The three reads left x, y and z on the stack in that order, hence -3, -2 and -1. A
        // missing coordinate becomes 0.
        p = {static_cast<float>(lua_tonumber(L, -3)), static_cast<float>(lua_tonumber(L, -2)),
             static_cast<float>(lua_tonumber(L, -1))};
        lua_pop(L, 3);
    } else {
        p = {OVLuaStack::ToFloat(L, 2), OVLuaStack::ToFloat(L, 3), OVLuaStack::ToFloat(L, 4)};
    }
    node->SetTraceWorldPos(p);
    return 0;
}

int OVLuaUIObject::SetImagePhoto(lua_State* L) {
    OVUIObject* node = Self(L);
    // lua_isstring also accepts numbers, since Lua converts them to text.
    if (!node || !lua_isstring(L, 2)) return 0;  // a null file is refused
    node->SetImagePhoto(std::string(OVLuaStack::ToBytes(L, 2)));
    return 0;
}

int OVLuaUIObject::SetUIFrameTime(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return 0;
    std::vector<float> times;
    // Without a table the list stays empty, and the node still receives it.
    if (lua_istable(L, 2)) {
        const int n = static_cast<int>(lua_objlen(L, 2));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, 2, i);
            // An entry that can't be read as a number becomes 0 and keeps its place: {0.1, "0.2",
            // true} gives 0.1, 0.2 and 0.
            times.push_back(static_cast<float>(lua_tonumber(L, -1)));
            // Popping inside the loop keeps the stack from growing with the length of the table.
            lua_pop(L, 1);
        }
    }
    node->SetUIFrameTime(std::move(times));
    return 0;
}

int OVLuaUIObject::SetListLoopModeCount(lua_State* L) {
    // Argument 1 is the node, so node:SetListLoopModeCount(20, true) has a top of 3 and given is
    // 2. An explicit nil counts as an argument too.
    const int given = lua_gettop(L) - 1;
    // Checked before the node, so a wrong number of arguments is an error even when the node is
    // gone.
    if (given != 1 && given != 2)
        throw std::runtime_error("invalid arguments to method: Orvane.UI.OVUIObject.SetListLoopModeCount");
    // With one argument the flag is false; argument 3 is read only when it was given.
    if (OVUIObject* node = Self(L))
        node->SetListLoopModeCount(OVLuaStack::ToInt(L, 2), given == 2 && OVLuaStack::ToBool(L, 3));
    return 0;
}
