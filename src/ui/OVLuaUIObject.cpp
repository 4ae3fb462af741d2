#include "ui/OVLuaUIObject.h"

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventTriggerType.h"
#include "lualib/OVLuaGuard.h"
#include "script/OVLuaClassGlue.h"
#include "script/OVLuaStack.h"
#include "ui/OVUIObject.h"

namespace {

const OVLuaGuard::Entry kMethods[] = {
    OVLuaGuard::Guarded<&OVLuaUIObject::GetOVUIObject>("GetOVUIObject"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetName>("GetName"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetFullPath>("GetFullPath"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetParent>("GetParent"),
    OVLuaGuard::Guarded<&OVLuaUIObject::FindChild>("FindChild"),
    OVLuaGuard::Guarded<&OVLuaUIObject::FindChildEX>("FindChildEX"),
    OVLuaGuard::Guarded<&OVLuaUIObject::FindChildPath>("FindChildPath"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetEventRepeatAvoid>("SetEventRepeatAvoid"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetUserData>("SetUserData"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetUserData>("GetUserData"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetUserDataNumber>("SetUserDataNumber"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetUserDataNumber>("GetUserDataNumber"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetUserDataUInt64>("SetUserDataUInt64"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetUserDataUInt64>("GetUserDataUInt64"),
    OVLuaGuard::Guarded<&OVLuaUIObject::RegListener>("RegListener"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetText>("SetText"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetPureTextNoCache>("SetPureTextNoCache"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetPureTextNoCache>("SetPureText"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetTextWithEllipsis>("SetTextWithEllipsis"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetTextLimitLine>("SetTextLimitLine"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetText>("GetText"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetTextWidth>("GetTextWidth"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetTextHeight>("GetTextHeight"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetTextPreferredHeight>("GetTextPreferredHeight"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetTextAlign>("SetTextAlign"),
    OVLuaGuard::Guarded<&OVLuaUIObject::IsTextEmpty>("IsTextEmpty"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetCharacterLimit>("GetCharacterLimit"),
    OVLuaGuard::Guarded<&OVLuaUIObject::ValueTo>("ValueTo"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetPosX>("GetPosX"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetPosY>("GetPosY"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetPos>("SetPos"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetScale>("GetScale"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetRectTransformScale>("SetRectTransformScale"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetRotationZ>("SetRotationZ"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetRotationZ>("GetRotationZ"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetWidth>("GetWidth"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetHeight>("GetHeight"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetWidth>("SetWidth"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetHeight>("SetHeight"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetRectWidth>("GetRectWidth"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetRectHeight>("GetRectHeight"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetScreenPosX>("GetScreenPosX"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetScreenPosY>("GetScreenPosY"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetUICameraPosX>("GetUICameraPosX"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetUICameraPosY>("GetUICameraPosY"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetCanvasPos>("GetCanvasPos"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetCanvasPos>("SetCanvasPos"),
    OVLuaGuard::Guarded<&OVLuaUIObject::ResetPosForPad>("ResetPosForPad"),
    OVLuaGuard::Guarded<&OVLuaUIObject::MoveTo>("MoveTo"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetParent>("SetParent"),
    OVLuaGuard::Guarded<&OVLuaUIObject::BringToFront>("BringToFront"),
    OVLuaGuard::Guarded<&OVLuaUIObject::BringToBack>("BringToBack"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetAllChildActive>("SetAllChildActive"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetRebuildLayoutImmediate>("SetRebuildLayoutImmediate"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetActive>("SetActive"),
    OVLuaGuard::Guarded<&OVLuaUIObject::IsActive>("IsActive"),
    OVLuaGuard::Guarded<&OVLuaUIObject::IsActiveInHierarchy>("IsActiveInHierarchy"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetVisible>("SetVisible"),
    OVLuaGuard::Guarded<&OVLuaUIObject::IsVisible>("IsVisible"),
    OVLuaGuard::Guarded<&OVLuaUIObject::IsCanvasGroup>("IsCanvasGroup"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetCanvasAlpha>("SetCanvasAlpha"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetCanvasAlpha>("GetCanvasAlpha"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetInteractable>("SetInteractable"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetEnabled>("SetEnabled"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetEnabled>("GetEnabled"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetTraceWorldPos>("SetTraceWorldPos"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetTraceOff>("SetTraceOff"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetTraceActor>("SetTraceActor"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetTraceDropItem>("SetTraceDropItem"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetTraceOffset>("SetTraceOffset"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetToggleOn>("GetToggleOn"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetToggleGroupAnyOn>("GetToggleGroupAnyOn"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetToggleOn>("SetToggleOn"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetToggleOnWithoutNotify>("SetToggleOnWithoutNotify"),
    OVLuaGuard::Guarded<&OVLuaUIObject::NotifyValueChanged>("NotifyValueChanged"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetToggleInteractable>("SetToggleInteractable"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetSliderValue>("SetSliderValue"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetSliderValue>("GetSliderValue"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetSliderMin>("SetSliderMin"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetSliderMax>("SetSliderMax"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetSliderMin>("GetSliderMin"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetSliderMax>("GetSliderMax"),
    OVLuaGuard::Guarded<&OVLuaUIObject::IsSliderWholeNumber>("IsSliderWholeNumber"),
    OVLuaGuard::Guarded<&OVLuaUIObject::UnlockScrollrect>("UnlockScrollrect"),
    OVLuaGuard::Guarded<&OVLuaUIObject::HasScroll>("HasScroll"),
    OVLuaGuard::Guarded<&OVLuaUIObject::ScrollrectToCenter>("ScrollrectToCenter"),
    OVLuaGuard::Guarded<&OVLuaUIObject::InitPage>("InitPage"),
    OVLuaGuard::Guarded<&OVLuaUIObject::ScrollPre>("ScrollPre"),
    OVLuaGuard::Guarded<&OVLuaUIObject::ScrollNext>("ScrollNext"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetSprite>("SetSprite"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetSprite>("SetUIImage"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetAtlasSprite>("SetAtlasSprite"),
    OVLuaGuard::Guarded<&OVLuaUIObject::ClearImage>("ClearImage"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetImageGray>("SetImageGray"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetImageEnable>("SetImageEnable"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetColor>("SetColor"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetNativeColor>("SetNativeColor"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetNativeSize>("SetNativeSize"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetImagePhoto>("SetImagePhoto"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetImagePhotoActive>("SetImagePhotoActive"),
    OVLuaGuard::Guarded<&OVLuaUIObject::StopLoadingImagePhoto>("StopLoadingImagePhoto"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetSpriteName>("GetSpriteName"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetAlpha>("SetAlpha"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetAlpha>("GetAlpha"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetDirty>("SetDirty"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetOutlineColor>("SetOutlineColor"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetUIFrame>("SetUIFrame"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetUIFrameTime>("SetUIFrameTime"),
    OVLuaGuard::Guarded<&OVLuaUIObject::UnloadSprites>("UnloadSprites"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetListReposition>("SetListReposition"),
    OVLuaGuard::Guarded<&OVLuaUIObject::AddListItem>("AddListItem"),
    OVLuaGuard::Guarded<&OVLuaUIObject::AddListItemFront>("AddListItemFront"),
    OVLuaGuard::Guarded<&OVLuaUIObject::AddMultiItem>("AddMultiItem"),
    OVLuaGuard::Guarded<&OVLuaUIObject::AddMultiItemFront>("AddMultiItemFront"),
    OVLuaGuard::Guarded<&OVLuaUIObject::TryAddListItem>("TryAddListItem"),
    OVLuaGuard::Guarded<&OVLuaUIObject::TryAddMultiItem>("TryAddMultiItem"),
    OVLuaGuard::Guarded<&OVLuaUIObject::EndTryAddListItem>("EndTryAddListItem"),
    OVLuaGuard::Guarded<&OVLuaUIObject::RemoveListItem>("RemoveListItem"),
    OVLuaGuard::Guarded<&OVLuaUIObject::RemoveListItemByIndex>("RemoveListItemByIndex"),
    OVLuaGuard::Guarded<&OVLuaUIObject::RemoveAllListItem>("RemoveAllListItem"),
    OVLuaGuard::Guarded<&OVLuaUIObject::IdleListItemByIndex>("IdleListItemByIndex"),
    OVLuaGuard::Guarded<&OVLuaUIObject::IdleAllListItem>("IdleAllListItem"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetListItemCount>("GetListItemCount"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetListItemByIndex>("GetListItemByIndex"),
    OVLuaGuard::Guarded<&OVLuaUIObject::PlayFlyIn>("PlayFlyIn"),
    OVLuaGuard::Guarded<&OVLuaUIObject::StopFlyIn>("StopFlyIn"),
    OVLuaGuard::Guarded<&OVLuaUIObject::MoveThenRemoveAll>("MoveThenRemoveAll"),
    OVLuaGuard::Guarded<&OVLuaUIObject::ScrollUIListToBottom>("ScrollUIListToBottom"),
    OVLuaGuard::Guarded<&OVLuaUIObject::ScrollListToNextItem>("ScrollListToNextItem"),
    OVLuaGuard::Guarded<&OVLuaUIObject::isAutoScrolling>("isAutoScrolling"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetListCellWidth>("GetListCellWidth"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetListCellHeight>("GetListCellHeight"),
    OVLuaGuard::Guarded<&OVLuaUIObject::IsListLoopMode>("IsListLoopMode"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetListLoopModeCount>("GetListLoopModeCount"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetListLoopModeCount>("SetListLoopModeCount"),
    OVLuaGuard::Guarded<&OVLuaUIObject::AddListLoopMode>("AddListLoopMode"),
    OVLuaGuard::Guarded<&OVLuaUIObject::RemoveListLoopMode>("RemoveListLoopMode"),
    OVLuaGuard::Guarded<&OVLuaUIObject::IsListLoopAtEnd>("IsListLoopAtEnd"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetListLoopStartIndex>("GetListLoopStartIndex"),
    OVLuaGuard::Guarded<&OVLuaUIObject::GetListLoopEndIndex>("GetListLoopEndIndex"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetListItemInMaskCenter>("SetListItemInMaskCenter"),
    OVLuaGuard::Guarded<&OVLuaUIObject::SetListItemInMaskCenterHorizontal>("SetListItemInMaskCenterHorizontal"),
};

const OVLuaGuard::Entry kNodeMeta[] = {
    OVLuaGuard::Guarded<&OVLuaUIObject::Index>("__index"), OVLuaGuard::Guarded<&OVLuaUIObject::NewIndex>("__newindex"),
    OVLuaGuard::Guarded<&OVLuaUIObject::Eq>("__eq"),       OVLuaGuard::Guarded<&OVLuaUIObject::ToString>("__tostring"),
    OVLuaGuard::Guarded<&OVLuaUIObject::Gc>("__gc"),
};

const OVLuaGuard::Entry kTransformMeta[] = {
    OVLuaGuard::Guarded<&OVLuaUIObject::TransformEq>("__eq"),
    OVLuaGuard::Guarded<&OVLuaUIObject::TransformToString>("__tostring"),
    OVLuaGuard::Guarded<&OVLuaUIObject::TransformGc>("__gc"),
};

constexpr const char* kOpenKey = "OVLuaUIObject.open";

// The engine object a value stands for, as a weak handle.
template <class T>
struct Box {
    engine::Ref<T> ref;
};

struct ClassRefs {
    int classRef = LUA_NOREF;
    int cacheRef = LUA_NOREF;  // instance id -> value, weak values
};

// The interpreter the classes were last filled in. Its registry tells its threads apart from
// those of any other interpreter; the sentinel's finalizer marks it closed.
struct LiveState {
    const void* registry = nullptr;
    lua_State* work = nullptr;
    std::uint32_t generation = 0;
    bool open = false;
    ClassRefs node;
    ClassRefs transform;
};
LiveState s_State;

const void* RegistryOf(lua_State* L) { return lua_topointer(L, LUA_REGISTRYINDEX); }

int SentinelGc(lua_State* L) {
    const auto* generation = static_cast<const std::uint32_t*>(lua_touserdata(L, 1));
    if (generation && *generation == s_State.generation) {
        s_State.open = false;
        s_State.work = nullptr;
        s_State.registry = nullptr;
    }
    return 0;
}

const OVLuaGuard::Entry kSentinelMeta[] = {
    OVLuaGuard::Guarded<&SentinelGc>("__gc"),
};

// A new class table's refs: the table at the top (left there) and a weak-valued cache.
ClassRefs MakeRefs(lua_State* L) {
    ClassRefs refs;
    lua_pushvalue(L, -1);
    refs.classRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    refs.cacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
    return refs;
}

template <class T>
void PushValue(lua_State* L, T* object, const ClassRefs& refs) {
    if (!object || !object->IsAlive() || !OVLuaUIObject::IsLiveState(L)) {
        lua_pushnil(L);
        return;
    }
    const int id = object->GetInstanceID();
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs.cacheRef);
    lua_rawgeti(L, -1, id);
    if (lua_isuserdata(L, -1) && static_cast<Box<T>*>(lua_touserdata(L, -1))->ref.Get() == object) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    void* memory = lua_newuserdata(L, sizeof(Box<T>));
    new (memory) Box<T>{engine::Ref<T>(object)};
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs.classRef);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, id);
    lua_remove(L, -2);
}

// The box of a value of the class, or null.
template <class T>
Box<T>* BoxOf(lua_State* L, int idx, const ClassRefs& refs) {
    void* p = lua_touserdata(L, idx);
    if (!p || refs.classRef == LUA_NOREF || !OVLuaUIObject::IsLiveState(L) || !lua_getmetatable(L, idx)) return nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs.classRef);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? static_cast<Box<T>*>(p) : nullptr;
}

OVUIObject* Self(lua_State* L) { return OVLuaUIObject::To(L, 1); }

int PushNode(lua_State* L, OVUIObject* node) {
    OVLuaUIObject::Push(L, node);
    return 1;
}

void PushVector2(lua_State* L, const engine::Vector2& v) {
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

[[noreturn]] void NilIndex(const std::string& field) {
    throw std::runtime_error("attempt to index " + field + " on a nil value");
}

void PushEventIds(lua_State* L) {
    OVLuaClassGlue::PushClass(L, "Orvane.UI.EventTriggerType");
    for (int i = 0; i < engine::kEventTriggerTypeCount; ++i) {
        lua_pushinteger(L, i);
        lua_setfield(L, -2, engine::EventTriggerTypeName(static_cast<engine::EventTriggerType>(i)));
    }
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
    OVLuaStackCheck check(L, 0, "OVLuaUIObject::RegisterLua");
    ++s_State.generation;
    s_State.registry = RegistryOf(L);
    s_State.open = true;

    // Closing the interpreter finalizes this, which ends the generation.
    auto* sentinel = static_cast<std::uint32_t*>(lua_newuserdata(L, sizeof(std::uint32_t)));
    *sentinel = s_State.generation;
    lua_newtable(L);
    OVLuaGuard::SetFunctions(L, -1, kSentinelMeta);
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kOpenKey);

    s_State.work = lua_newthread(L);
    luaL_ref(L, LUA_REGISTRYINDEX);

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
    OVLuaClassGlue::SetNullTest(&OVLuaUIObject::IsNull);
}

std::uint32_t OVLuaUIObject::Generation() { return s_State.open ? s_State.generation : 0; }

bool OVLuaUIObject::IsLive(std::uint32_t generation) {
    return s_State.open && generation != 0 && generation == s_State.generation;
}

bool OVLuaUIObject::IsLiveState(lua_State* L) { return L && s_State.open && RegistryOf(L) == s_State.registry; }

lua_State* OVLuaUIObject::WorkState() { return s_State.open ? s_State.work : nullptr; }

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

OVUIObject* OVLuaUIObject::To(lua_State* L, int idx) {
    Box<OVUIObject>* box = BoxOf<OVUIObject>(L, idx, s_State.node);
    return box ? box->ref.Get() : nullptr;
}

void OVLuaUIObject::PushTransform(lua_State* L, engine::Transform* transform) {
    PushValue(L, transform, s_State.transform);
}

engine::Transform* OVLuaUIObject::ToTransform(lua_State* L, int idx) {
    Box<engine::Transform>* box = BoxOf<engine::Transform>(L, idx, s_State.transform);
    return box ? box->ref.Get() : nullptr;
}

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
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 2);
    }
    if (lua_type(L, 2) != LUA_TSTRING) {
        lua_pushnil(L);
        return 1;
    }
    const std::string key = lua_tostring(L, 2);
    OVUIObject* node = Self(L);
    if (!node) NilIndex(key);
    if (key == "EventRepeatAvoid") {
        OVLuaStack::PushBool(L, node->EventRepeatAvoid);
    } else if (key == "IsTracing") {
        OVLuaStack::PushBool(L, node->IsTracing);
    } else if (key == "TracingActorID") {
        OVLuaStack::PushNumber(L, node->TracingActorID);
    } else if (key == "TraceOffset") {
        PushVector2(L, node->TraceOffset);
    } else if (key == "_CacheText") {
        OVLuaStack::PushText(L, node->_CacheText);
    } else if (key == "rectTrans") {
        engine::RectTransform* rect = node->rectTrans();
        PushTransform(L, rect ? rect->GetTransform() : nullptr);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int OVLuaUIObject::NewIndex(lua_State* L) {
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
        node->TraceOffset = ToVector2(L, 3);
    } else if (key == "_CacheText") {
        node->_CacheText = OVLuaStack::ToText(L, 3);
    } else if (key == "rectTrans") {
        throw std::runtime_error("the field rectTrans of Orvane.UI.OVUIObject is read only");
    } else {
        throw std::runtime_error("Orvane.UI.OVUIObject has no field " + key);
    }
    return 0;
}

int OVLuaUIObject::Eq(lua_State* L) {
    auto* a = BoxOf<OVUIObject>(L, 1, s_State.node);
    auto* b = BoxOf<OVUIObject>(L, 2, s_State.node);
    OVLuaStack::PushBool(L, a && b && a->ref == b->ref);
    return 1;
}

int OVLuaUIObject::ToString(lua_State* L) {
    OVUIObject* node = Self(L);
    const std::string text = node ? node->GetName() + " (OVUIObject)" : "null";
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int OVLuaUIObject::Gc(lua_State* L) {
    if (void* p = lua_touserdata(L, 1)) static_cast<Box<OVUIObject>*>(p)->~Box();
    return 0;
}

int OVLuaUIObject::TransformEq(lua_State* L) {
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
    if (void* p = lua_touserdata(L, 1)) static_cast<Box<engine::Transform>*>(p)->~Box();
    return 0;
}

// ---------------------------------------------------------------- methods

int OVLuaUIObject::GetOVUIObject(lua_State* L) {
    // Called on the class table with a dot or a colon.
    const int idx = lua_istable(L, 1) ? 2 : 1;
    return PushNode(L, OVUIObject::GetOVUIObject(ToTransform(L, idx)));
}

int OVLuaUIObject::GetName(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    const std::string name = node->GetName();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int OVLuaUIObject::GetFullPath(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    const std::string path = node->GetFullPath();
    lua_pushlstring(L, path.data(), path.size());
    return 1;
}

int OVLuaUIObject::GetParent(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->GetParent() : nullptr);
}

int OVLuaUIObject::FindChild(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->FindChild(OVLuaStack::ToBytes(L, 2)) : nullptr);
}

int OVLuaUIObject::FindChildEX(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->FindChildEX(OVLuaStack::ToBytes(L, 2)) : nullptr);
}

int OVLuaUIObject::FindChildPath(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->FindChildPath(OVLuaStack::ToBytes(L, 2)) : nullptr);
}

int OVLuaUIObject::SetEventRepeatAvoid(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetEventRepeatAvoid(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::SetUserData(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->Data().objUserData.Set(L, 2);
    return 0;
}

int OVLuaUIObject::GetUserData(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    node->Data().objUserData.Push(L);
    return 1;
}

int OVLuaUIObject::SetUserDataNumber(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetUserDataNumber(OVLuaStack::ToDouble(L, 2));
    return 0;
}

int OVLuaUIObject::GetUserDataNumber(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetUserDataNumber());
    return 1;
}

int OVLuaUIObject::SetUserDataUInt64(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetUserDataUInt64(OVLuaStack::ToUInt64Pair(L, 2));
    return 0;
}

int OVLuaUIObject::GetUserDataUInt64(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushInt64Pair(L, node->GetUserDataUInt64());
    return 2;
}

int OVLuaUIObject::RegListener(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return 0;
    OVUIObjectData::ScriptRef function;
    if (lua_isfunction(L, 3)) function.Set(L, 3);
    node->RegListener(OVLuaStack::ToInt(L, 2), std::move(function));
    return 0;
}

// ---------------------------------------------------------------- texts

int OVLuaUIObject::SetText(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetText(OVLuaStack::ToBytes(L, 2));
    return 0;
}

int OVLuaUIObject::SetPureTextNoCache(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetPureTextNoCache(std::string(OVLuaStack::ToBytes(L, 2)));
    return 0;
}

int OVLuaUIObject::SetTextWithEllipsis(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetTextWithEllipsis(std::string(OVLuaStack::ToBytes(L, 2)));
    return 0;
}

int OVLuaUIObject::SetTextLimitLine(lua_State* L) {
    if (OVUIObject* node = Self(L))
        node->SetTextLimitLine(OVLuaStack::ToInt(L, 2), OVLuaStack::ToFloat(L, 3), OVLuaStack::ToBytes(L, 4));
    return 0;
}

int OVLuaUIObject::GetText(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBytes(L, node->GetText());
    return 1;
}

int OVLuaUIObject::GetTextWidth(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetTextWidth());
    return 1;
}

int OVLuaUIObject::GetTextHeight(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetTextHeight());
    return 1;
}

int OVLuaUIObject::GetTextPreferredHeight(lua_State* L) { return GetTextHeight(L); }

int OVLuaUIObject::SetTextAlign(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetTextAlign(OVLuaStack::ToInt(L, 2));
    return 0;
}

int OVLuaUIObject::IsTextEmpty(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->IsTextEmpty());
    return 1;
}

int OVLuaUIObject::GetCharacterLimit(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetCharacterLimit());
    return 1;
}

int OVLuaUIObject::ValueTo(lua_State* L) {
    if (OVUIObject* node = Self(L))
        node->ValueTo(OVLuaStack::ToFloat(L, 2), OVLuaStack::ToFloat(L, 3), OVLuaStack::ToFloat(L, 4),
                      std::string(OVLuaStack::ToBytes(L, 5)));
    return 0;
}

// ---------------------------------------------------------------- place and visibility

int OVLuaUIObject::GetPosX(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetPosX());
    return 1;
}

int OVLuaUIObject::GetPosY(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetPosY());
    return 1;
}

int OVLuaUIObject::SetPos(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetPos(OVLuaStack::ToFloat(L, 2), OVLuaStack::ToFloat(L, 3));
    return 0;
}

int OVLuaUIObject::GetScale(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    PushVector3(L, node->GetScale());
    return 1;
}

int OVLuaUIObject::SetRectTransformScale(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetRectTransformScale(OVLuaStack::ToFloat(L, 2), OVLuaStack::ToFloat(L, 3));
    return 0;
}

int OVLuaUIObject::SetRotationZ(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetRotationZ(OVLuaStack::ToFloat(L, 2));
    return 0;
}

int OVLuaUIObject::GetRotationZ(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetRotationZ());
    return 1;
}

int OVLuaUIObject::GetWidth(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetWidth());
    return 1;
}

int OVLuaUIObject::GetHeight(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetHeight());
    return 1;
}

int OVLuaUIObject::SetWidth(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetWidth(OVLuaStack::ToFloat(L, 2));
    return 0;
}

int OVLuaUIObject::SetHeight(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetHeight(OVLuaStack::ToFloat(L, 2));
    return 0;
}

int OVLuaUIObject::GetRectWidth(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetRectWidth());
    return 1;
}

int OVLuaUIObject::GetRectHeight(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetRectHeight());
    return 1;
}

int OVLuaUIObject::GetScreenPosX(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetScreenPos().x);
    return 1;
}

int OVLuaUIObject::GetScreenPosY(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetScreenPos().y);
    return 1;
}

int OVLuaUIObject::GetUICameraPosX(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetUICameraPos().x);
    return 1;
}

int OVLuaUIObject::GetUICameraPosY(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetUICameraPos().y);
    return 1;
}

int OVLuaUIObject::GetCanvasPos(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    PushVector2(L, node->GetCanvasPos());
    return 1;
}

int OVLuaUIObject::SetCanvasPos(lua_State* L) {
    if (OVUIObject* node = Self(L))
        node->SetCanvasPos(OVLuaStack::ToInt(L, 2), OVLuaStack::ToInt(L, 3), OVLuaStack::ToInt(L, 4),
                           OVLuaStack::ToInt(L, 5), OVLuaStack::ToInt(L, 6), OVLuaStack::ToInt(L, 7));
    return 0;
}

int OVLuaUIObject::ResetPosForPad(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->ResetPosForPad();
    return 0;
}

int OVLuaUIObject::MoveTo(lua_State* L) {
    if (OVUIObject* node = Self(L))
        node->MoveTo(OVLuaStack::ToFloat(L, 2), OVLuaStack::ToFloat(L, 3), OVLuaStack::ToFloat(L, 4));
    return 0;
}

int OVLuaUIObject::SetParent(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetParent(To(L, 2));
    return 0;
}

int OVLuaUIObject::BringToFront(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->BringToFront();
    return 0;
}

int OVLuaUIObject::BringToBack(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->BringToBack();
    return 0;
}

int OVLuaUIObject::SetAllChildActive(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetAllChildActive(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::SetRebuildLayoutImmediate(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetRebuildLayoutImmediate();
    return 0;
}

int OVLuaUIObject::SetActive(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetActive(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::IsActive(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->IsActive());
    return 1;
}

int OVLuaUIObject::IsActiveInHierarchy(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->IsActiveInHierarchy());
    return 1;
}

int OVLuaUIObject::SetVisible(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetVisible(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::IsVisible(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->IsVisible());
    return 1;
}

int OVLuaUIObject::IsCanvasGroup(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->IsCanvasGroup());
    return 1;
}

int OVLuaUIObject::SetCanvasAlpha(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetCanvasAlpha(OVLuaStack::ToFloat(L, 2));
    return 0;
}

int OVLuaUIObject::GetCanvasAlpha(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetCanvasAlpha());
    return 1;
}

int OVLuaUIObject::SetInteractable(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetInteractable(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::SetEnabled(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetEnabled(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::GetEnabled(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->GetEnabled());
    return 1;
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
        p = {static_cast<float>(lua_tonumber(L, -3)), static_cast<float>(lua_tonumber(L, -2)),
             static_cast<float>(lua_tonumber(L, -1))};
        lua_pop(L, 3);
    } else {
        p = {OVLuaStack::ToFloat(L, 2), OVLuaStack::ToFloat(L, 3), OVLuaStack::ToFloat(L, 4)};
    }
    node->SetTraceWorldPos(p);
    return 0;
}

int OVLuaUIObject::SetTraceOff(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetTraceOff();
    return 0;
}

int OVLuaUIObject::SetTraceActor(lua_State* L) {
    if (OVUIObject* node = Self(L))
        node->SetTraceActor(OVLuaStack::ToUInt(L, 2), OVLuaStack::ToInt(L, 3), OVLuaStack::ToUInt(L, 4));
    return 0;
}

int OVLuaUIObject::SetTraceDropItem(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetTraceDropItem(OVLuaStack::ToInt(L, 2));
    return 0;
}

int OVLuaUIObject::SetTraceOffset(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetTraceOffset(OVLuaStack::ToFloat(L, 2), OVLuaStack::ToFloat(L, 3));
    return 0;
}

// ---------------------------------------------------------------- toggles, sliders, scroll views, pages

int OVLuaUIObject::GetToggleOn(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->GetToggleOn());
    return 1;
}

int OVLuaUIObject::GetToggleGroupAnyOn(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->GetToggleGroupAnyOn());
    return 1;
}

int OVLuaUIObject::SetToggleOn(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetToggleOn(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::SetToggleOnWithoutNotify(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetToggleOnWithoutNotify(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::NotifyValueChanged(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->NotifyValueChanged();
    return 0;
}

int OVLuaUIObject::SetToggleInteractable(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetToggleInteractable(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::SetSliderValue(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetSliderValue(OVLuaStack::ToFloat(L, 2));
    return 0;
}

int OVLuaUIObject::GetSliderValue(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetSliderValue());
    return 1;
}

int OVLuaUIObject::SetSliderMin(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetSliderMin(OVLuaStack::ToFloat(L, 2));
    return 0;
}

int OVLuaUIObject::SetSliderMax(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetSliderMax(OVLuaStack::ToFloat(L, 2));
    return 0;
}

int OVLuaUIObject::GetSliderMin(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetSliderMin());
    return 1;
}

int OVLuaUIObject::GetSliderMax(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetSliderMax());
    return 1;
}

int OVLuaUIObject::IsSliderWholeNumber(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->IsSliderWholeNumber());
    return 1;
}

int OVLuaUIObject::UnlockScrollrect(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->UnlockScrollrect(OVLuaStack::ToBool(L, 2)));
    return 1;
}

int OVLuaUIObject::HasScroll(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->HasScroll());
    return 1;
}

int OVLuaUIObject::ScrollrectToCenter(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->ScrollrectToCenter(OVLuaStack::ToBytes(L, 2), OVLuaStack::ToInt(L, 3));
    return 0;
}

int OVLuaUIObject::InitPage(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->InitPage();
    return 0;
}

int OVLuaUIObject::ScrollPre(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->ScrollPre();
    return 0;
}

int OVLuaUIObject::ScrollNext(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->ScrollNext();
    return 0;
}

// ---------------------------------------------------------------- images, sprites, colours

int OVLuaUIObject::SetSprite(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetSprite(OVLuaStack::ToBytes(L, 2));
    return 0;
}

int OVLuaUIObject::SetAtlasSprite(lua_State* L) {
    if (OVUIObject* node = Self(L))
        node->SetAtlasSprite(std::string(OVLuaStack::ToBytes(L, 2)), std::string(OVLuaStack::ToBytes(L, 3)));
    return 0;
}

int OVLuaUIObject::ClearImage(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->ClearImage();
    return 0;
}

int OVLuaUIObject::SetImageGray(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetImageGray(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::SetImageEnable(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetImageEnable(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::SetColor(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetColor(OVLuaStack::ToBytes(L, 2));
    return 0;
}

int OVLuaUIObject::SetNativeColor(lua_State* L) {
    if (OVUIObject* node = Self(L))
        node->SetNativeColor(OVLuaStack::ToFloat(L, 2), OVLuaStack::ToFloat(L, 3), OVLuaStack::ToFloat(L, 4),
                             OVLuaStack::ToFloat(L, 5));
    return 0;
}

int OVLuaUIObject::SetNativeSize(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetNativeSize(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::SetImagePhoto(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node || !lua_isstring(L, 2)) return 0;  // a null file is refused
    node->SetImagePhoto(std::string(OVLuaStack::ToBytes(L, 2)));
    return 0;
}

int OVLuaUIObject::SetImagePhotoActive(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetImagePhotoActive(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::StopLoadingImagePhoto(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->StopLoadingImagePhoto();
    return 0;
}

int OVLuaUIObject::GetSpriteName(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBytes(L, node->GetSpriteName());
    return 1;
}

int OVLuaUIObject::SetAlpha(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetAlpha(OVLuaStack::ToFloat(L, 2));
    return 0;
}

int OVLuaUIObject::GetAlpha(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetAlpha());
    return 1;
}

int OVLuaUIObject::SetDirty(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetDirty();
    return 0;
}

int OVLuaUIObject::SetOutlineColor(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetOutlineColor(OVLuaStack::ToBytes(L, 2));
    return 0;
}

int OVLuaUIObject::SetUIFrame(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetUIFrame(OVLuaStack::ToBytes(L, 2));
    return 0;
}

int OVLuaUIObject::SetUIFrameTime(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return 0;
    std::vector<float> times;
    if (lua_istable(L, 2)) {
        const int n = static_cast<int>(lua_objlen(L, 2));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, 2, i);
            times.push_back(static_cast<float>(lua_tonumber(L, -1)));
            lua_pop(L, 1);
        }
    }
    node->SetUIFrameTime(std::move(times));
    return 0;
}

int OVLuaUIObject::UnloadSprites(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->UnloadSprites();
    return 0;
}

// ---------------------------------------------------------------- lists

int OVLuaUIObject::SetListReposition(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetListReposition(OVLuaStack::ToBool(L, 2));
    return 0;
}

int OVLuaUIObject::AddListItem(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->AddListItem() : nullptr);
}

int OVLuaUIObject::AddListItemFront(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->AddListItemFront() : nullptr);
}

int OVLuaUIObject::AddMultiItem(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->AddMultiItem(std::string(OVLuaStack::ToBytes(L, 2))) : nullptr);
}

int OVLuaUIObject::AddMultiItemFront(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->AddMultiItemFront(std::string(OVLuaStack::ToBytes(L, 2))) : nullptr);
}

int OVLuaUIObject::TryAddListItem(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->TryAddListItem() : nullptr);
}

int OVLuaUIObject::TryAddMultiItem(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->TryAddMultiItem(std::string(OVLuaStack::ToBytes(L, 2))) : nullptr);
}

int OVLuaUIObject::EndTryAddListItem(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->EndTryAddListItem();
    return 0;
}

int OVLuaUIObject::RemoveListItem(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->RemoveListItem(To(L, 2));
    return 0;
}

int OVLuaUIObject::RemoveListItemByIndex(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->RemoveListItemByIndex(OVLuaStack::ToInt(L, 2));
    return 0;
}

int OVLuaUIObject::RemoveAllListItem(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->RemoveAllListItem();
    return 0;
}

int OVLuaUIObject::IdleListItemByIndex(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->IdleListItemByIndex(OVLuaStack::ToInt(L, 2));
    return 0;
}

int OVLuaUIObject::IdleAllListItem(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->IdleAllListItem();
    return 0;
}

int OVLuaUIObject::GetListItemCount(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetListItemCount());
    return 1;
}

int OVLuaUIObject::GetListItemByIndex(lua_State* L) {
    OVUIObject* node = Self(L);
    return PushNode(L, node ? node->GetListItemByIndex(OVLuaStack::ToInt(L, 2)) : nullptr);
}

int OVLuaUIObject::PlayFlyIn(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->PlayFlyIn();
    return 0;
}

int OVLuaUIObject::StopFlyIn(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->StopFlyIn();
    return 0;
}

int OVLuaUIObject::MoveThenRemoveAll(lua_State* L) {
    if (OVUIObject* node = Self(L))
        node->MoveThenRemoveAll(OVLuaStack::ToFloat(L, 2), OVLuaStack::ToFloat(L, 3), OVLuaStack::ToFloat(L, 4));
    return 0;
}

int OVLuaUIObject::ScrollUIListToBottom(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->ScrollUIListToBottom(OVLuaStack::ToFloat(L, 2));
    return 0;
}

int OVLuaUIObject::ScrollListToNextItem(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->ScrollListToNextItem(OVLuaStack::ToInt(L, 2));
    return 0;
}

int OVLuaUIObject::isAutoScrolling(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->isAutoScrolling());
    return 1;
}

int OVLuaUIObject::GetListCellWidth(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetListCellWidth());
    return 1;
}

int OVLuaUIObject::GetListCellHeight(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetListCellHeight());
    return 1;
}

int OVLuaUIObject::IsListLoopMode(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->IsListLoopMode());
    return 1;
}

int OVLuaUIObject::GetListLoopModeCount(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetListLoopModeCount());
    return 1;
}

int OVLuaUIObject::SetListLoopModeCount(lua_State* L) {
    const int given = lua_gettop(L) - 1;
    if (given != 1 && given != 2)
        throw std::runtime_error("invalid arguments to method: Orvane.UI.OVUIObject.SetListLoopModeCount");
    if (OVUIObject* node = Self(L))
        node->SetListLoopModeCount(OVLuaStack::ToInt(L, 2), given == 2 && OVLuaStack::ToBool(L, 3));
    return 0;
}

int OVLuaUIObject::AddListLoopMode(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->AddListLoopMode(OVLuaStack::ToInt(L, 2));
    return 0;
}

int OVLuaUIObject::RemoveListLoopMode(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->RemoveListLoopMode();
    return 0;
}

int OVLuaUIObject::IsListLoopAtEnd(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushBool(L, node->IsListLoopAtEnd());
    return 1;
}

int OVLuaUIObject::GetListLoopStartIndex(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetListLoopStartIndex());
    return 1;
}

int OVLuaUIObject::GetListLoopEndIndex(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->GetListLoopEndIndex());
    return 1;
}

int OVLuaUIObject::SetListItemInMaskCenter(lua_State* L) {
    OVUIObject* node = Self(L);
    if (!node) return PushNode(L, nullptr);
    OVLuaStack::PushNumber(L, node->SetListItemInMaskCenter(OVLuaStack::ToInt(L, 2)));
    return 1;
}

int OVLuaUIObject::SetListItemInMaskCenterHorizontal(lua_State* L) {
    if (OVUIObject* node = Self(L)) node->SetListItemInMaskCenterHorizontal(OVLuaStack::ToInt(L, 2));
    return 0;
}
