#pragma once
// The UI node class of the scripts, "Orvane.UI.OVUIObject" (the class table OVUIObject of the
// module "Orvane.UI", made by OVLuaClassGlue), and the object values of engine transforms
// ("Orvane.Engine.RectTransform", what `rectTrans` gives and GetOVUIObject takes).
//
// Script API (node methods in registration order; GetOVUIObject is called on the class table):
//   OVUIObject.GetOVUIObject(transform) -> the node of the transform's object (added when
//                                          missing); nil for nil or a value that is no transform
//   node:GetName()                  -> the object's name
//   node:GetFullPath()              -> names from the node up to its top-level root, "/"-joined
//   node:GetParent()                -> the parent's node; nil at the top
//   node:FindChild(name)            -> (replaced by the host's built-in chunk with FindCacheChild)
//   node:FindChildEX(name)          -> cached look-up of a child by name (misses cached too)
//   node:FindChildPath(path)        -> uncached look-up by "a/b/c"
//   node:SetEventRepeatAvoid(bool)
//   node:SetUserData(v), node:GetUserData()              any value; nil before a set
//   node:SetUserDataNumber(n), node:GetUserDataNumber()  a number; 0 before a set
//   node:SetUserDataUInt64(high, low), node:GetUserDataUInt64() -> high, low; 0, 0 before
//   node:RegListener(id, f)         -> registers f (nil allowed) for the event id
//   node:SetText(s)                 "\\n" (backslash, n) becomes a line break; clears _CacheText
//   node:SetPureTextNoCache(s)      s unchanged into every text widget (SetPureText is the same
//                                   function until the host's chunk puts its cached form there)
//   node:SetTextWithEllipsis(s), node:SetTextLimitLine(maxLine, initWidth, s)
//   node:GetText() -> string; node:GetTextWidth(), GetTextHeight(), GetTextPreferredHeight()
//   node:SetTextAlign(anchor 0..8); node:IsTextEmpty() -> bool; node:GetCharacterLimit() -> int
//   node:ValueTo(from, to, seconds, format)  counts the text through format's "{0}"
//   node:GetPosX(), GetPosY(), SetPos(x, y)  anchored position; GetScale() -> {x, y, z} (global
//   Vector3 as metatable when defined); SetRectTransformScale(x, y); SetRotationZ(deg),
//   GetRotationZ() -> 0..360; GetWidth/GetHeight (size delta), SetWidth/SetHeight,
//   GetRectWidth/GetRectHeight; GetScreenPosX/Y, GetUICameraPosX/Y, GetCanvasPos() -> {x, y};
//   SetCanvasPos(x, y, left, right, top, bottom); ResetPosForPad(); MoveTo(x, y, seconds);
//   SetParent(node); BringToFront(), BringToBack(); SetAllChildActive(b);
//   SetRebuildLayoutImmediate(); SetActive(b), IsActive(), IsActiveInHierarchy();
//   SetVisible(b), IsVisible(); IsCanvasGroup(), SetCanvasAlpha(a), GetCanvasAlpha();
//   SetInteractable(b), SetEnabled(b), GetEnabled()
//   SetTraceWorldPos(v3 | x, y, z), SetTraceOff(), SetTraceActor(id, type, attackerId),
//   SetTraceDropItem(dropId), SetTraceOffset(x, y)
//   node:GetToggleOn(), GetToggleGroupAnyOn(), SetToggleOn(b) (listeners on a change),
//   SetToggleOnWithoutNotify(b), NotifyValueChanged(), SetToggleInteractable(b);
//   SetSliderValue(v) (listeners run), GetSliderValue(), SetSliderMin/Max(v), GetSliderMin/Max(),
//   IsSliderWholeNumber(); UnlockScrollrect(b) -> bool; HasScroll() -> bool;
//   ScrollrectToCenter(childName, axis 1 vertical); InitPage(), ScrollPre(), ScrollNext()
//   node:SetSprite(name) (SetUIImage the same): "name" or "atlas:sprite"; SetAtlasSprite(atlas,
//   sprite); ClearImage(); SetImageGray(b); SetImageEnable(b); SetColor("RRGGBBAA");
//   SetNativeColor(r, g, b, a); SetNativeSize(b); SetImagePhoto(file), SetImagePhotoActive(b),
//   StopLoadingImagePhoto(); GetSpriteName() -> string; SetAlpha(a), GetAlpha(); SetDirty();
//   SetOutlineColor("RRGGBBAA"); SetUIFrame(name), SetUIFrameTime({seconds...}), UnloadSprites()
//   node:SetListReposition(now); AddListItem(), AddListItemFront(), AddMultiItem(template),
//   AddMultiItemFront(template), TryAddListItem(), TryAddMultiItem(template) -> item node or nil;
//   EndTryAddListItem(); RemoveListItem(item), RemoveListItemByIndex(i), RemoveAllListItem();
//   IdleListItemByIndex(i), IdleAllListItem(); GetListItemCount(), GetListItemByIndex(i);
//   PlayFlyIn(), StopFlyIn(), MoveThenRemoveAll(x, y, t), ScrollUIListToBottom(t),
//   ScrollListToNextItem(dir), isAutoScrolling(); GetListCellWidth/Height(); IsListLoopMode(),
//   GetListLoopModeCount(); SetListLoopModeCount(n[, force]) (one or two arguments, else an
//   error; refreshes: event 27 per live item); AddListLoopMode(n) (no refresh);
//   RemoveListLoopMode(); IsListLoopAtEnd() (on the loop scroll view's node);
//   GetListLoopStartIndex/EndIndex(); SetListItemInMaskCenter(i) -> index;
//   SetListItemInMaskCenterHorizontal(i)
// Fields: EventRepeatAvoid, IsTracing (booleans), TracingActorID (number), TraceOffset (a table
// {x =, y =}, with the global Vector2 as its metatable when the scripts define one), _CacheText
// (string or nil), rectTrans (read only). "__eq" compares the engine objects, "__tostring" gives
// "<name> (OVUIObject)". Orvane.UI.EventTriggerType holds the event ids by name.
//
// Every node has one Lua value while the value is reachable, so tables keyed by nodes work. A
// value whose object is gone answers one nil from every getter (the media and preview getters
// their neutral value, below), nothing from the other methods, and raises "attempt to index
// <field> on a nil value" for a field; ClearUIDic's null test counts it as null.
//
// Media and preview methods (OVLuaUIObjectMedia.cpp): PlayAnimation(name, priority),
// PlayAnimationExplicitly(name, priority, speed, t), StopAnimation(name, reset),
// IsPlayingAnimation(name), GetAnimationLength(name), PlayAnimator(state [, layer [, t]]),
// StopAnimator, IsPlayingAnimator, ReplayParticle, PlayVideo(url, fn), StopVideo,
// SetDynamicEffect(path); ScreenShot(includeUI), ScreenSaveToFile(file),
// ScreenCompressionAndSaveToFile(file, w, h) (files inside the writable folder only),
// ScreenSaveToAlbum(path) -> ok, path; the actor preview's forwarders (SetActorModel(file
// [, scene]), Mount(mount, point [, action [, run [, special]]]), PlayEffect(id [, useUIModel
// = true]) -> 0, GetActorScale -> 1 without a preview, ...), SetLiveModel/Offset/Scale(s, flip)
// and the skill stick's. A wrong argument count raises "invalid arguments to method:
// Orvane.UI.OVUIObject.<name>".

#include <cstdint>
#include <span>

#include "engine/scene/Transform.h"
#include "lualib/LuaApi.h"
#include "lualib/OVLuaGuard.h"

class OVUIObject;

class OVLuaUIObject {
public:
    static constexpr const char* TransformClass = "Orvane.Engine.RectTransform";

    // Fills the node class and the transform class of this interpreter (made by the class glue).
    static void RegisterLua(lua_State* L);
    // The media and preview operations (their own file), registered with the others.
    static std::span<const OVLuaGuard::Entry> MediaMethods();

    // ---- values
    // The node's one Lua value; nil for null.
    static void Push(lua_State* L, OVUIObject* node);
    // The node of a node value; null for anything else and for a node whose object is gone.
    static OVUIObject* To(lua_State* L, int idx);
    static void PushTransform(lua_State* L, engine::Transform* transform);
    // The transform of a transform value; null otherwise.
    static engine::Transform* ToTransform(lua_State* L, int idx);
    // The binding's null test: nil, or a node or transform value whose object is gone.
    static bool IsNull(lua_State* L, int idx);

    // ---- the interpreter the values belong to
    // Counts the interpreters the class was filled in; 0 before the first.
    static std::uint32_t Generation();
    // Whether that generation's interpreter is still open.
    static bool IsLive(std::uint32_t generation);
    // Whether L is a thread of the live interpreter.
    static bool IsLiveState(lua_State* L);
    // A thread of the live interpreter for work outside any script call (freeing references),
    // or null.
    static lua_State* WorkState();
    // Drops the cached value of a node whose object is going.
    static void Forget(int instanceId);

    // ---- metamethods
    static int Index(lua_State* L);
    static int NewIndex(lua_State* L);
    static int Eq(lua_State* L);
    static int ToString(lua_State* L);
    static int Gc(lua_State* L);
    static int TransformEq(lua_State* L);
    static int TransformToString(lua_State* L);
    static int TransformGc(lua_State* L);

    // ---- methods with a rule of their own, in registration order (the others are rows naming
    // their member in the registration table)
    static int GetOVUIObject(lua_State* L);
    static int SetUserData(lua_State* L);
    static int GetUserData(lua_State* L);
    static int RegListener(lua_State* L);
    static int SetTraceWorldPos(lua_State* L);
    static int SetImagePhoto(lua_State* L);
    static int SetUIFrameTime(lua_State* L);
    static int SetListLoopModeCount(lua_State* L);
};
