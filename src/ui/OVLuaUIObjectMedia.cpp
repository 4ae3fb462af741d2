// The scripts' node operations for clip animations, animators, particles, films, UI effects,
// screenshots and the preview widgets (actor, 2D character, skill stick). Each forwards after a
// presence test; without its widget it does nothing and answers its neutral value.

#include <stdexcept>
#include <string>

#include "engine/scene/GameObject.h"
#include "lualib/OVLuaBind.h"
#include "lualib/OVLuaGuard.h"
#include "script/OVLuaStack.h"
#include "ui/OVLive2DManager.h"
#include "ui/OVLuaUIObject.h"
#include "ui/OVUIObject.h"
#include "ui/widgets/UIScreenShot.h"
#include "ui/widgets/UIWidgetKinds.h"

namespace {

using S = OVLuaStack;
using OVLuaBind::Default;
using OVLuaBind::None;

// Counts what the script passed after the node, which sits in slot 1: a call with a name and a
// layer has a stack top of 3 and gives 2. It has to run before anything is pushed, since a pushed
// value would count as an argument.
int Given(lua_State* L) { return lua_gettop(L) - 1; }
// Throws instead of jumping out through Lua, so the strings and references of the caller are
// destroyed on the way. It never returns, which is why the callers have no return after it.
[[noreturn]] void Invalid(const char* method) {
    throw std::runtime_error(std::string("invalid arguments to method: Orvane.UI.OVUIObject.") + method);
}
// Arguments the scripts may leave out: a missing one (or nil, for numbers) reads as "" or the
// fallback.
std::string Text(lua_State* L, int idx) { return lua_gettop(L) >= idx ? S::ToString(L, idx) : std::string(); }
// The fallback is fixed at compile time so that each instance is a plain function and can stand as
// a reader in the method table, as NumberOr<1> does for the speed.
template <int Fallback>
float NumberOr(lua_State* L, int idx) {
    // An explicit nil counts as missing, so a script can skip an argument in the middle:
    // PlayAnimationExplicitly("run", 0, nil, 0.5) runs with speed 1 and t 0.5.
    return lua_gettop(L) >= idx && !lua_isnil(L, idx) ? S::ToFloat(L, idx) : Fallback;
}
float Number(lua_State* L, int idx) { return NumberOr<0>(L, idx); }
// Follows the rule of NumberOr with 0 as the fallback: PlayAnimator("idle", nil, 0.5) passes layer
// 0.
int Int(lua_State* L, int idx) { return lua_gettop(L) >= idx && !lua_isnil(L, idx) ? S::ToInt(L, idx) : 0; }
// Leaves one value on the stack and returns the count of results, so a binding can end with
// "return Bool(...)". Num does the same for numbers.
int Bool(lua_State* L, bool value) {
    S::PushBool(L, value);
    return 1;
}
int Num(lua_State* L, double value) {
    S::PushNumber(L, value);
    return 1;
}
// A vector of the binding: a table with x, y and z (missing fields 0).
engine::Vector3 Vec(lua_State* L, int idx) {
    engine::Vector3 v;
    // Anything but a table, a missing argument included, gives the default vector instead of an
    // error.
    if (lua_gettop(L) < idx || !lua_istable(L, idx)) return v;
    float* out[] = {&v.x, &v.y, &v.z};
    const char* names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        lua_getfield(L, idx, names[i]);
        // lua_isnumber accepts numeric strings too, so {x = 1, z = "3"} sets x to 1 and z to 3 and
        // leaves y at its default.
        if (lua_isnumber(L, -1)) *out[i] = static_cast<float>(lua_tonumber(L, -1));
        // The stack must be back at its old height after each field: the other readers compare
        // lua_gettop with their index, and a value left behind would make a missing argument look
        // present.
        lua_pop(L, 1);
    }
    return v;
}

// The widgets the forwarders reach through the node.
constexpr auto Actor = &OVUIObject::actormodel;
constexpr auto Live = &OVUIObject::live2d;
constexpr auto Stick = &OVUIObject::skillstick;
constexpr auto Shot = &OVUIObject::screenshot;

// The node's widget of that kind, or null without the node or the widget.
template <auto Slot>
auto WidgetAt(lua_State* L, int idx) {
    // To gives null for a value that is no node and for a node whose object is gone, so a caller
    // has a single null to test for all three cases, the missing widget included. No widget
    // pointer is kept here between calls.
    OVUIObject* node = OVLuaUIObject::To(L, idx);
    return node ? (node->*Slot)() : nullptr;
}

// A method that forwards to one member of the node or of one of its widgets. Without the node
// or the widget a getter answers its neutral value (false, 0) and a setter does nothing.
template <auto Member, auto Push = None, auto... Read>
constexpr OVLuaGuard::Entry Node(const char* name) {
    // Read names one reader per parameter of the member, in order: PlayAnimation lists Text and
    // Int for its name and priority. Push turns the result into a Lua value and stays None for a
    // member without one.
    return OVLuaBind::Method<&OVLuaUIObject::To, Default, Member, Push, Read...>(name);
}
template <auto Slot, auto Member, auto Push = None, auto... Read>
constexpr OVLuaGuard::Entry On(const char* name) {
    // Differs from Node only in how the receiver is found: WidgetAt<Slot> takes the place of the
    // node itself.
    return OVLuaBind::Method<&WidgetAt<Slot>, Default, Member, Push, Read...>(name);
}

// The three-number forms of the overloaded pose setters.
using ActorXYZ = void (UIActorModel::*)(float, float, float);
// A template parameter declared auto cannot choose among overloads, so the typed constants make
// the choice before the table uses them.
constexpr ActorXYZ SetActorOffsetXYZ = &UIActorModel::SetActorOffset;
constexpr ActorXYZ SetActorRotationXYZ = &UIActorModel::SetActorRotation;
// The angle turns about the x axis.
void SetActorPointRotationX(UIActorModel& actor, float degrees) { actor.SetActorPointRotation(degrees, 0, 0); }

OVUIObject* Self(lua_State* L) { return OVLuaUIObject::To(L, 1); }
UIActorModel* ActorOf(lua_State* L) { return WidgetAt<Actor>(L, 1); }
UIScreenShot* ShotOf(lua_State* L) { return WidgetAt<Shot>(L, 1); }

// ---- clip animation, animator, particles, films, effects

int PlayAnimator(lua_State* L) {
    const int given = Given(L);
    // The count is tested before the node, so a wrong call raises an error even on a node whose
    // object is gone. The other methods that use Invalid keep this order.
    if (given < 1 || given > 3) Invalid("PlayAnimator");
    if (OVUIObject* n = Self(L)) n->PlayAnimator(Text(L, 2), Int(L, 3), Number(L, 4));
    return 0;
}
int PlayVideo(lua_State* L) {
    OVUIObject* n = Self(L);
    // Leaves before the callback is referenced, so a dead node costs no reference.
    if (!n) return 0;
    OVUIObjectData::ScriptRef function;
    // Without a second argument the reference stays empty and the film plays with no callback. It
    // is then moved on, so this function keeps no hold on it.
    if (lua_gettop(L) >= 3) function.Set(L, 3);
    n->PlayVideo(Text(L, 2), std::move(function));
    return 0;
}

// ---- screenshots

int ScreenSaveToFile(lua_State* L) {
    UIScreenShot* w = ShotOf(L);
    const std::string file = Text(L, 2);
    // The order of the tests matters: nothing is written before the path has passed
    // InsideWritableRoot. The script gets false for a missing widget, for a path outside the
    // folder and for a failed save alike.
    return Bool(L, w && UIScreenShot::InsideWritableRoot(file, "ScreenSaveToFile") && w->SaveToFile(file));
}
int ScreenCompressionAndSaveToFile(lua_State* L) {
    UIScreenShot* w = ShotOf(L);
    const std::string file = Text(L, 2);
    // Tests in the same order as ScreenSaveToFile. A width or height left out arrives as 0.
    return Bool(L, w && UIScreenShot::InsideWritableRoot(file, "ScreenCompressionAndSaveToFile") &&
                       w->CompressionAndSaveToFile(file, Int(L, 3), Int(L, 4)));
}
int ScreenSaveToAlbum(lua_State* L) {
    UIScreenShot* w = ShotOf(L);
    // Without the widget there is one result only, so a script that takes two finds nil as the
    // path.
    if (!w) return Bool(L, false);
    std::string path = Text(L, 2);
    const bool ok = w->SaveToAlbum(path);
    S::PushBool(L, ok);
    // The path is pushed after the save, from the same variable that was handed to SaveToAlbum.
    // The explicit length keeps zero bytes inside it.
    lua_pushlstring(L, path.data(), path.size());
    return 2;
}

// ---- actor preview

int SetActorModel(lua_State* L) {
    const int given = Given(L);
    if (given != 1 && given != 2) Invalid("SetActorModel");
    if (UIActorModel* a = ActorOf(L)) {
        a->SetActorModel(Text(L, 2));
        // The scene changes only when a second argument was passed, and after the model. With one
        // argument the present scene is left alone.
        if (given == 2) a->SetSceneModel(Text(L, 3));
    }
    return 0;
}
// Written out because a table row would answer 0 without a preview. The neutral factor is 1, so a
// script can multiply by the answer either way.
int GetActorScale(lua_State* L) {
    UIActorModel* a = ActorOf(L);
    return Num(L, a ? a->GetActorScale() : 1);
}
int Mount(lua_State* L) {
    const int given = Given(L);
    if (given < 2 || given > 5) Invalid("Mount");
    // The strings are mount, point, action, run and special, and those left out become empty:
    // Mount("horse", "seat") passes two names and three empty strings. Five arguments end at slot
    // 6 because the node takes the first.
    if (UIActorModel* a = ActorOf(L)) a->Mount({Text(L, 2), Text(L, 3), Text(L, 4), Text(L, 5), Text(L, 6)});
    return 0;
}
int SetIdleEmotion(lua_State* L) {
    const std::string emotion = Text(L, 2);
    // An empty or missing name is dropped here, so it cannot replace the idle emotion already set.
    if (UIActorModel* a = ActorOf(L); a && !emotion.empty()) a->SetIdleEmotion(emotion);
    return 0;
}
int PlayActorAnimation(lua_State* L) {
    const int given = Given(L);
    if (given != 2 && given != 3) Invalid("PlayActorAnimation");
    // The name and the first number are required by the count test; the last number is 0 when left
    // out.
    if (UIActorModel* a = ActorOf(L)) a->PlayActorAnimation(Text(L, 2), Int(L, 3), Int(L, 4));
    return 0;
}
int PlayEffect(lua_State* L) {
    const int given = Given(L);
    if (given != 1 && given != 2) Invalid("PlayEffect");
    UIActorModel* a = ActorOf(L);
    // The argument count decides the flag, because a missing flag has to mean true; a script has
    // to pass false to turn it off. Without a preview the answer is 0.
    return Num(L, a ? a->PlayEffect(Int(L, 2), given == 2 ? S::ToBool(L, 3) : true) : 0);
}
int PlayAnimationWhenDialog(lua_State* L) {
    UIActorModel* a = ActorOf(L);
    if (!a) return 0;
    a->PlayActorAnimationConsiderLastAnim(Text(L, 2));
    // The effect starts after the animation request, and an id of 0, also the reading of a missing
    // argument, means no effect. The number PlayEffect returns is not handed to the script.
    if (const int effect = Int(L, 3); effect != 0) a->PlayEffect(effect, true);
    return 0;
}
int ExchangeUIActor(lua_State* L) {
    UIActorModel* mine = ActorOf(L);
    OVUIObject* other = OVLuaUIObject::To(L, 2);
    UIActorModel* theirs = other ? other->actormodel() : nullptr;
    // Both nodes need a preview; if either lacks one, neither is touched.
    if (mine && theirs) mine->ExchangeParent(theirs);
    return 0;
}

int ChangeEmotion(lua_State* L) {
    const int given = Given(L);
    if (given < 1 || given > 3) Invalid("ChangeEmotion");
    // Only the name is required; each number left out is passed as 0.
    if (UIActorModel* a = ActorOf(L)) a->ChangeEmotion(Text(L, 2), Int(L, 3), Int(L, 4));
    return 0;
}
int PlayActorAnimationUntilLastAnimEnd(lua_State* L) {
    const int given = Given(L);
    if (given != 2 && given != 3) Invalid("PlayActorAnimationUntilLastAnimEnd");
    if (UIActorModel* a = ActorOf(L)) a->PlayActorAnimationUntilLastAnimEnd(Text(L, 2), Int(L, 3), Int(L, 4));
    return 0;
}
int SetCameraParam(lua_State* L) {
    const int given = Given(L);
    // The last two numbers come as a pair, so four arguments are an error.
    if (given != 3 && given != 5) Invalid("SetCameraParam");
    UIActorModel* a = ActorOf(L);
    if (!a) return 0;
    // The short call is kept apart so that UIActorModel settles the two missing numbers itself.
    // Passing them through Number would force both to 0.
    if (given == 3)
        a->SetCameraParam(Vec(L, 2), Vec(L, 3), Int(L, 4));
    else
        a->SetCameraParam(Vec(L, 2), Vec(L, 3), Int(L, 4), Number(L, 5), Number(L, 6));
    return 0;
}

// ---- 2D character and skill stick

// The model cache needs no widget on the node.
int CacheLiveModel(lua_State* L) {
    OVLive2DManager::Instance().CacheModel(Text(L, 2));
    return 0;
}
// Reads neither the node nor a name, so the call works the same from any node.
int ClearCachedLiveModel(lua_State*) {
    OVLive2DManager::Instance().ReleaseModel();
    return 0;
}
int SetLiveScale(lua_State* L) {
    const float s = Number(L, 2);
    // Flipping negates the x scale alone, which mirrors the picture left to right: SetLiveScale(2,
    // true) sets (-2, 2, 1). The z scale stays 1.
    if (UILive2D* w = WidgetAt<Live>(L, 1)) w->SetScale(S::ToBool(L, 3) ? -s : s, s, 1);
    return 0;
}

// Takes the script name from the function name, so renaming such a function also renames the
// method for the scripts.
#define OV_MEDIA(name) OVLuaGuard::Guarded<&name>(#name)
// A row is enough where the arguments are read one by one and the neutral answer is 0 or false; a
// checked count, another default or a second result needs a function of its own. The string is the
// name the scripts call and may differ from the member: ResetStick calls Reset,
// IsPlayingActorAnimation calls IsPlaying.
const OVLuaGuard::Entry kMediaMethods[] = {
    Node<&OVUIObject::PlayAnimation, None, &Text, &Int>("PlayAnimation"),
    Node<&OVUIObject::PlayAnimationExplicitly, None, &Text, &Int, &NumberOr<1>, &Number>("PlayAnimationExplicitly"),
    Node<&OVUIObject::StopAnimation, None, &Text, &S::ToBool>("StopAnimation"),
    Node<&OVUIObject::IsPlayingAnimation, &S::PushBool, &Text>("IsPlayingAnimation"),
    Node<&OVUIObject::GetAnimationLength, &S::PushNumber, &Text>("GetAnimationLength"),
    OV_MEDIA(PlayAnimator),
    Node<&OVUIObject::StopAnimator>("StopAnimator"),
    Node<&OVUIObject::IsPlayingAnimator, &S::PushBool>("IsPlayingAnimator"),
    Node<&OVUIObject::ReplayParticle>("ReplayParticle"),
    OV_MEDIA(PlayVideo),
    Node<&OVUIObject::StopVideo>("StopVideo"),
    Node<&OVUIObject::SetDynamicEffect, None, &Text>("SetDynamicEffect"),
    On<Shot, &UIScreenShot::ScreenShot, None, &S::ToBool>("ScreenShot"),
    OV_MEDIA(ScreenSaveToFile),
    OV_MEDIA(ScreenCompressionAndSaveToFile),
    OV_MEDIA(ScreenSaveToAlbum),
    OV_MEDIA(SetActorModel),
    On<Actor, &UIActorModel::SetActorBackupModel, None, &Text>("SetActorBackupModel"),
    On<Actor, &UIActorModel::SetSceneModel, None, &Text>("SetSceneModel"),
    On<Actor, &UIActorModel::SetMultiSceneModel, None, &Text, &S::ToBool>("SetMultiSceneModel"),
    On<Actor, &UIActorModel::SetLeftWeaponModel, None, &Text>("SetLeftWeaponModel"),
    On<Actor, &UIActorModel::SetLeftWeaponPoint, None, &S::ToBool>("SetLeftWeaponPoint"),
    On<Actor, &UIActorModel::SetActorScale, None, &Number>("SetActorScale"),
    OV_MEDIA(GetActorScale),
    On<Actor, SetActorOffsetXYZ, None, &Number, &Number, &Number>("SetActorOffset"),
    On<Actor, SetActorRotationXYZ, None, &Number, &Number, &Number>("SetActorRotation"),
    On<Actor, &UIActorModel::ResetActorRotation>("ResetActorRotation"),
    On<Actor, &SetActorPointRotationX, None, &Number>("SetActorPointRotation"),
    On<Actor, &UIActorModel::SetMountOffset, None, &Number, &Number, &Number>("SetMountOffset"),
    On<Actor, &UIActorModel::SetMountRotation, None, &Number, &Number, &Number>("SetMountRotation"),
    OV_MEDIA(Mount),
    On<Actor, &UIActorModel::UnMount>("UnMount"),
    OV_MEDIA(SetIdleEmotion),
    OV_MEDIA(PlayActorAnimation),
    On<Actor, &UIActorModel::StopActorAnimation, None, &Text>("StopActorAnimation"),
    On<Actor, &UIActorModel::IsPlaying, &S::PushBool, &Text>("IsPlayingActorAnimation"),
    OV_MEDIA(PlayEffect),
    OV_MEDIA(PlayAnimationWhenDialog),
    OV_MEDIA(ExchangeUIActor),
    On<Actor, &UIActorModel::ChangeAvatar, None, &Int, &Text>("ChangeAvatar"),
    On<Actor, &UIActorModel::SetAvatarBackupModel, None, &Int, &Text>("SetAvatarBackupModel"),
    On<Actor, &UIActorModel::ChangeAvatarColor, None, &Int, &Int, &Text>("ChangeAvatarColor"),
    On<Actor, &UIActorModel::ChangeTextureTile, None, &Int, &Text>("ChangeTextureTile"),
    On<Actor, &UIActorModel::ChangeDyeColor, None, &Int, &Text>("ChangeDyeColor"),
    OV_MEDIA(ChangeEmotion),
    OV_MEDIA(PlayActorAnimationUntilLastAnimEnd),
    On<Actor, &UIActorModel::CleanLastAnimationWhenDialog>("CleanLastAnimationWhenDialog"),
    On<Actor, &UIActorModel::PlayRootAnimaton, None, &Text>("PlayRootAnimation"),
    On<Actor, &UIActorModel::StopRootAnimation>("StopRootAnimation"),
    On<Actor, &UIActorModel::PlayWeaponEffect, &S::PushNumber, &Int>("PlayWeaponEffect"),
    On<Actor, &UIActorModel::PlayLeftWeaponEffect, &S::PushNumber, &Int>("PlayLeftWeaponEffect"),
    On<Actor, &UIActorModel::PlayMultiEffect, None, &Int>("PlayMultiEffect"),
    On<Actor, &UIActorModel::StopMultiEffect>("StopMultiEffect"),
    On<Actor, &UIActorModel::SetActorPointParam, None, &Vec, &Vec>("SetActorPointParam"),
    On<Actor, &UIActorModel::SetRaycastTarget, None, &S::ToBool>("SetRaycastTarget"),
    OV_MEDIA(SetCameraParam),
    On<Actor, &UIActorModel::SetAutoRotationSpeed, None, &Number>("SetAutoRotationSpeed"),
    On<Actor, &UIActorModel::PlayCameraAnim, None, &Text>("PlayCameraAnim"),
    On<Actor, &UIActorModel::SetPostProcess, None, &S::ToBool, &S::ToBool, &S::ToBool>("SetPostProcess"),
    On<Live, &UILive2D::SetModel, None, &Text>("SetLiveModel"),
    On<Live, &UILive2D::SetBaseOffset, None, &Vec>("SetLiveBaseOffset"),
    On<Live, &UILive2D::SetBaseScale, None, &Vec>("SetLiveBaseScale"),
    On<Live, &UILive2D::SetOffset, None, &Number, &Number, &Number>("SetLiveOffset"),
    OV_MEDIA(SetLiveScale),
    OV_MEDIA(CacheLiveModel),
    OV_MEDIA(ClearCachedLiveModel),
    On<Stick, &UISkillstick::SetSkillIndex, None, &Int>("SetSkillIndex"),
    On<Stick, &UISkillstick::SetInitialStickPos, None, &Number, &Number>("SetInitialStickPos"),
    On<Stick, &UISkillstick::Reset>("ResetStick"),
    On<Stick, &UISkillstick::SetPosInitialed, None, &S::ToBool>("SetPosInitialed"),
};
#undef OV_MEDIA

}  // namespace

// The table has static storage, so the span stays valid after the return.
std::span<const OVLuaGuard::Entry> OVLuaUIObject::MediaMethods() { return kMediaMethods; }
