// The scripts' node operations for clip animations, animators, particles, films, UI effects,
// screenshots and the preview widgets (actor, 2D character, skill stick). Each forwards after a
// presence test; without its widget it does nothing and answers its neutral value.

#include <stdexcept>
#include <string>

#include "engine/scene/GameObject.h"
#include "lualib/OVLuaGuard.h"
#include "script/OVLuaStack.h"
#include "ui/OVLuaUIObject.h"
#include "ui/OVUIObject.h"
#include "ui/widgets/UIScreenShot.h"
#include "ui/widgets/UIWidgetKinds.h"

namespace {

using S = OVLuaStack;

OVUIObject* Self(lua_State* L) { return OVLuaUIObject::To(L, 1); }
int Given(lua_State* L) { return lua_gettop(L) - 1; }
[[noreturn]] void Invalid(const char* method) {
    throw std::runtime_error(std::string("invalid arguments to method: Orvane.UI.OVUIObject.") + method);
}
std::string Text(lua_State* L, int idx) { return lua_gettop(L) >= idx ? S::ToString(L, idx) : std::string(); }
float Number(lua_State* L, int idx, float fallback = 0) {
    return lua_gettop(L) >= idx && !lua_isnil(L, idx) ? S::ToFloat(L, idx) : fallback;
}
int Int(lua_State* L, int idx, int fallback = 0) {
    return lua_gettop(L) >= idx && !lua_isnil(L, idx) ? S::ToInt(L, idx) : fallback;
}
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
    if (lua_gettop(L) < idx || !lua_istable(L, idx)) return v;
    float* out[] = {&v.x, &v.y, &v.z};
    const char* names[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        lua_getfield(L, idx, names[i]);
        if (lua_isnumber(L, -1)) *out[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return v;
}
UIActorModel* Actor(lua_State* L) {
    OVUIObject* node = Self(L);
    return node ? node->actormodel() : nullptr;
}
UILive2D* Live(lua_State* L) {
    OVUIObject* node = Self(L);
    return node ? node->live2d() : nullptr;
}
UISkillstick* Stick(lua_State* L) {
    OVUIObject* node = Self(L);
    return node ? node->skillstick() : nullptr;
}
UIScreenShot* Shot(lua_State* L) {
    OVUIObject* node = Self(L);
    return node ? node->screenshot() : nullptr;
}

// ---- clip animation, animator, particles, films, effects

int PlayAnimation(lua_State* L) {
    if (OVUIObject* n = Self(L)) n->PlayAnimation(Text(L, 2), Int(L, 3));
    return 0;
}
int PlayAnimationExplicitly(lua_State* L) {
    if (OVUIObject* n = Self(L)) n->PlayAnimationExplicitly(Text(L, 2), Int(L, 3), Number(L, 4, 1), Number(L, 5));
    return 0;
}
int StopAnimation(lua_State* L) {
    if (OVUIObject* n = Self(L)) n->StopAnimation(Text(L, 2), S::ToBool(L, 3));
    return 0;
}
int IsPlayingAnimation(lua_State* L) {
    OVUIObject* n = Self(L);
    return Bool(L, n && n->IsPlayingAnimation(Text(L, 2)));
}
int GetAnimationLength(lua_State* L) {
    OVUIObject* n = Self(L);
    return Num(L, n ? n->GetAnimationLength(Text(L, 2)) : 0);
}
int PlayAnimator(lua_State* L) {
    const int given = Given(L);
    if (given < 1 || given > 3) Invalid("PlayAnimator");
    if (OVUIObject* n = Self(L)) n->PlayAnimator(Text(L, 2), Int(L, 3, 0), Number(L, 4, 0));
    return 0;
}
int StopAnimator(lua_State* L) {
    if (OVUIObject* n = Self(L)) n->StopAnimator();
    return 0;
}
int IsPlayingAnimator(lua_State* L) {
    OVUIObject* n = Self(L);
    return Bool(L, n && n->IsPlayingAnimator());
}
int ReplayParticle(lua_State* L) {
    if (OVUIObject* n = Self(L)) n->ReplayParticle();
    return 0;
}
int PlayVideo(lua_State* L) {
    OVUIObject* n = Self(L);
    if (!n) return 0;
    OVUIObjectData::ScriptRef function;
    if (lua_gettop(L) >= 3) function.Set(L, 3);
    n->PlayVideo(Text(L, 2), std::move(function));
    return 0;
}
int StopVideo(lua_State* L) {
    if (OVUIObject* n = Self(L)) n->StopVideo();
    return 0;
}
int SetDynamicEffect(lua_State* L) {
    if (OVUIObject* n = Self(L)) n->SetDynamicEffect(Text(L, 2));
    return 0;
}

// ---- screenshots

int ScreenShot(lua_State* L) {
    if (UIScreenShot* w = Shot(L)) w->ScreenShot(S::ToBool(L, 2));
    return 0;
}
int ScreenSaveToFile(lua_State* L) {
    UIScreenShot* w = Shot(L);
    const std::string file = Text(L, 2);
    return Bool(L, w && UIScreenShot::InsideWritableRoot(file, "ScreenSaveToFile") && w->SaveToFile(file));
}
int ScreenCompressionAndSaveToFile(lua_State* L) {
    UIScreenShot* w = Shot(L);
    const std::string file = Text(L, 2);
    return Bool(L, w && UIScreenShot::InsideWritableRoot(file, "ScreenCompressionAndSaveToFile") &&
                       w->CompressionAndSaveToFile(file, Int(L, 3), Int(L, 4)));
}
int ScreenSaveToAlbum(lua_State* L) {
    UIScreenShot* w = Shot(L);
    if (!w) return Bool(L, false);
    std::string path = Text(L, 2);
    const bool ok = w->SaveToAlbum(path);
    S::PushBool(L, ok);
    lua_pushlstring(L, path.data(), path.size());
    return 2;
}

// ---- actor preview

int SetActorModel(lua_State* L) {
    const int given = Given(L);
    if (given != 1 && given != 2) Invalid("SetActorModel");
    if (UIActorModel* a = Actor(L)) {
        a->SetActorModel(Text(L, 2));
        if (given == 2) a->SetSceneModel(Text(L, 3));
    }
    return 0;
}
int SetActorBackupModel(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetActorBackupModel(Text(L, 2));
    return 0;
}
int SetSceneModel(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetSceneModel(Text(L, 2));
    return 0;
}
int SetMultiSceneModel(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetMultiSceneModel(Text(L, 2), S::ToBool(L, 3));
    return 0;
}
int SetLeftWeaponModel(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetLeftWeaponModel(Text(L, 2));
    return 0;
}
int SetLeftWeaponPoint(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetLeftWeaponPoint(S::ToBool(L, 2));
    return 0;
}
int SetActorScale(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetActorScale(Number(L, 2));
    return 0;
}
int GetActorScale(lua_State* L) {
    UIActorModel* a = Actor(L);
    return Num(L, a ? a->GetActorScale() : 1);
}
int SetActorOffset(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetActorOffset(Number(L, 2), Number(L, 3), Number(L, 4));
    return 0;
}
int SetActorRotation(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetActorRotation(Number(L, 2), Number(L, 3), Number(L, 4));
    return 0;
}
int ResetActorRotation(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->ResetActorRotation();
    return 0;
}
int SetActorPointRotation(lua_State* L) {
    // The angle turns about the x axis.
    if (UIActorModel* a = Actor(L)) a->SetActorPointRotation(Number(L, 2), 0, 0);
    return 0;
}
int SetMountOffset(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetMountOffset(Number(L, 2), Number(L, 3), Number(L, 4));
    return 0;
}
int SetMountRotation(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetMountRotation(Number(L, 2), Number(L, 3), Number(L, 4));
    return 0;
}
int Mount(lua_State* L) {
    const int given = Given(L);
    if (given < 2 || given > 5) Invalid("Mount");
    if (UIActorModel* a = Actor(L)) a->Mount({Text(L, 2), Text(L, 3), Text(L, 4), Text(L, 5), Text(L, 6)});
    return 0;
}
int UnMount(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->UnMount();
    return 0;
}
int SetIdleEmotion(lua_State* L) {
    const std::string emotion = Text(L, 2);
    if (UIActorModel* a = Actor(L); a && !emotion.empty()) a->SetIdleEmotion(emotion);
    return 0;
}
int PlayActorAnimation(lua_State* L) {
    const int given = Given(L);
    if (given != 2 && given != 3) Invalid("PlayActorAnimation");
    if (UIActorModel* a = Actor(L)) a->PlayActorAnimation(Text(L, 2), Int(L, 3), Int(L, 4, 0));
    return 0;
}
int StopActorAnimation(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->StopActorAnimation(Text(L, 2));
    return 0;
}
int IsPlayingActorAnimation(lua_State* L) {
    UIActorModel* a = Actor(L);
    return Bool(L, a && a->IsPlaying(Text(L, 2)));
}
int PlayEffect(lua_State* L) {
    const int given = Given(L);
    if (given != 1 && given != 2) Invalid("PlayEffect");
    UIActorModel* a = Actor(L);
    return Num(L, a ? a->PlayEffect(Int(L, 2), given == 2 ? S::ToBool(L, 3) : true) : 0);
}
int PlayAnimationWhenDialog(lua_State* L) {
    UIActorModel* a = Actor(L);
    if (!a) return 0;
    a->PlayActorAnimationConsiderLastAnim(Text(L, 2));
    if (const int effect = Int(L, 3); effect != 0) a->PlayEffect(effect, true);
    return 0;
}
int ExchangeUIActor(lua_State* L) {
    UIActorModel* mine = Actor(L);
    OVUIObject* other = OVLuaUIObject::To(L, 2);
    UIActorModel* theirs = other ? other->actormodel() : nullptr;
    if (mine && theirs) mine->ExchangeParent(theirs);
    return 0;
}

int ChangeAvatar(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->ChangeAvatar(Int(L, 2), Text(L, 3));
    return 0;
}
int SetAvatarBackupModel(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetAvatarBackupModel(Int(L, 2), Text(L, 3));
    return 0;
}
int ChangeAvatarColor(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->ChangeAvatarColor(Int(L, 2), Int(L, 3), Text(L, 4));
    return 0;
}
int ChangeTextureTile(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->ChangeTextureTile(Int(L, 2), Text(L, 3));
    return 0;
}
int ChangeDyeColor(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->ChangeDyeColor(Int(L, 2), Text(L, 3));
    return 0;
}
int ChangeEmotion(lua_State* L) {
    const int given = Given(L);
    if (given < 1 || given > 3) Invalid("ChangeEmotion");
    if (UIActorModel* a = Actor(L)) a->ChangeEmotion(Text(L, 2), Int(L, 3, 0), Int(L, 4, 0));
    return 0;
}
int PlayActorAnimationUntilLastAnimEnd(lua_State* L) {
    const int given = Given(L);
    if (given != 2 && given != 3) Invalid("PlayActorAnimationUntilLastAnimEnd");
    if (UIActorModel* a = Actor(L)) a->PlayActorAnimationUntilLastAnimEnd(Text(L, 2), Int(L, 3), Int(L, 4, 0));
    return 0;
}
int CleanLastAnimationWhenDialog(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->CleanLastAnimationWhenDialog();
    return 0;
}
int PlayRootAnimation(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->PlayRootAnimaton(Text(L, 2));
    return 0;
}
int StopRootAnimation(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->StopRootAnimation();
    return 0;
}
int PlayWeaponEffect(lua_State* L) {
    UIActorModel* a = Actor(L);
    return Num(L, a ? a->PlayWeaponEffect(Int(L, 2)) : 0);
}
int PlayLeftWeaponEffect(lua_State* L) {
    UIActorModel* a = Actor(L);
    return Num(L, a ? a->PlayLeftWeaponEffect(Int(L, 2)) : 0);
}
int PlayMultiEffect(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->PlayMultiEffect(Int(L, 2));
    return 0;
}
int StopMultiEffect(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->StopMultiEffect();
    return 0;
}
int SetActorPointParam(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetActorPointParam(Vec(L, 2), Vec(L, 3));
    return 0;
}
int SetRaycastTarget(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetRaycastTarget(S::ToBool(L, 2));
    return 0;
}
int SetCameraParam(lua_State* L) {
    const int given = Given(L);
    if (given != 3 && given != 5) Invalid("SetCameraParam");
    UIActorModel* a = Actor(L);
    if (!a) return 0;
    if (given == 3)
        a->SetCameraParam(Vec(L, 2), Vec(L, 3), Int(L, 4));
    else
        a->SetCameraParam(Vec(L, 2), Vec(L, 3), Int(L, 4), Number(L, 5), Number(L, 6));
    return 0;
}
int SetAutoRotationSpeed(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetAutoRotationSpeed(Number(L, 2));
    return 0;
}
int PlayCameraAnim(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->PlayCameraAnim(Text(L, 2));
    return 0;
}
int SetPostProcess(lua_State* L) {
    if (UIActorModel* a = Actor(L)) a->SetPostProcess(S::ToBool(L, 2), S::ToBool(L, 3), S::ToBool(L, 4));
    return 0;
}
int SetLiveBaseOffset(lua_State* L) {
    if (UILive2D* w = Live(L)) w->SetBaseOffset(Vec(L, 2));
    return 0;
}
int SetLiveBaseScale(lua_State* L) {
    if (UILive2D* w = Live(L)) w->SetBaseScale(Vec(L, 2));
    return 0;
}

// ---- 2D character and skill stick

int SetLiveModel(lua_State* L) {
    if (UILive2D* w = Live(L)) w->SetModel(Text(L, 2));
    return 0;
}
int SetLiveOffset(lua_State* L) {
    if (UILive2D* w = Live(L)) w->SetOffset(Number(L, 2), Number(L, 3), Number(L, 4));
    return 0;
}
int SetLiveScale(lua_State* L) {
    const float s = Number(L, 2);
    if (UILive2D* w = Live(L)) w->SetScale(S::ToBool(L, 3) ? -s : s, s, 1);
    return 0;
}
int SetSkillIndex(lua_State* L) {
    if (UISkillstick* w = Stick(L)) w->SetSkillIndex(Int(L, 2));
    return 0;
}
int SetInitialStickPos(lua_State* L) {
    if (UISkillstick* w = Stick(L)) w->SetInitialStickPos(Number(L, 2), Number(L, 3));
    return 0;
}
int ResetStick(lua_State* L) {
    if (UISkillstick* w = Stick(L)) w->Reset();
    return 0;
}
int SetPosInitialed(lua_State* L) {
    if (UISkillstick* w = Stick(L)) w->SetPosInitialed(S::ToBool(L, 2));
    return 0;
}

#define OV_MEDIA(name) OVLuaGuard::Guarded<&name>(#name)
const OVLuaGuard::Entry kMediaMethods[] = {
    OV_MEDIA(PlayAnimation),
    OV_MEDIA(PlayAnimationExplicitly),
    OV_MEDIA(StopAnimation),
    OV_MEDIA(IsPlayingAnimation),
    OV_MEDIA(GetAnimationLength),
    OV_MEDIA(PlayAnimator),
    OV_MEDIA(StopAnimator),
    OV_MEDIA(IsPlayingAnimator),
    OV_MEDIA(ReplayParticle),
    OV_MEDIA(PlayVideo),
    OV_MEDIA(StopVideo),
    OV_MEDIA(SetDynamicEffect),
    OV_MEDIA(ScreenShot),
    OV_MEDIA(ScreenSaveToFile),
    OV_MEDIA(ScreenCompressionAndSaveToFile),
    OV_MEDIA(ScreenSaveToAlbum),
    OV_MEDIA(SetActorModel),
    OV_MEDIA(SetActorBackupModel),
    OV_MEDIA(SetSceneModel),
    OV_MEDIA(SetMultiSceneModel),
    OV_MEDIA(SetLeftWeaponModel),
    OV_MEDIA(SetLeftWeaponPoint),
    OV_MEDIA(SetActorScale),
    OV_MEDIA(GetActorScale),
    OV_MEDIA(SetActorOffset),
    OV_MEDIA(SetActorRotation),
    OV_MEDIA(ResetActorRotation),
    OV_MEDIA(SetActorPointRotation),
    OV_MEDIA(SetMountOffset),
    OV_MEDIA(SetMountRotation),
    OV_MEDIA(Mount),
    OV_MEDIA(UnMount),
    OV_MEDIA(SetIdleEmotion),
    OV_MEDIA(PlayActorAnimation),
    OV_MEDIA(StopActorAnimation),
    OV_MEDIA(IsPlayingActorAnimation),
    OV_MEDIA(PlayEffect),
    OV_MEDIA(PlayAnimationWhenDialog),
    OV_MEDIA(ExchangeUIActor),
    OV_MEDIA(ChangeAvatar),
    OV_MEDIA(SetAvatarBackupModel),
    OV_MEDIA(ChangeAvatarColor),
    OV_MEDIA(ChangeTextureTile),
    OV_MEDIA(ChangeDyeColor),
    OV_MEDIA(ChangeEmotion),
    OV_MEDIA(PlayActorAnimationUntilLastAnimEnd),
    OV_MEDIA(CleanLastAnimationWhenDialog),
    OV_MEDIA(PlayRootAnimation),
    OV_MEDIA(StopRootAnimation),
    OV_MEDIA(PlayWeaponEffect),
    OV_MEDIA(PlayLeftWeaponEffect),
    OV_MEDIA(PlayMultiEffect),
    OV_MEDIA(StopMultiEffect),
    OV_MEDIA(SetActorPointParam),
    OV_MEDIA(SetRaycastTarget),
    OV_MEDIA(SetCameraParam),
    OV_MEDIA(SetAutoRotationSpeed),
    OV_MEDIA(PlayCameraAnim),
    OV_MEDIA(SetPostProcess),
    OV_MEDIA(SetLiveModel),
    OV_MEDIA(SetLiveBaseOffset),
    OV_MEDIA(SetLiveBaseScale),
    OV_MEDIA(SetLiveOffset),
    OV_MEDIA(SetLiveScale),
    OV_MEDIA(SetSkillIndex),
    OV_MEDIA(SetInitialStickPos),
    OV_MEDIA(ResetStick),
    OV_MEDIA(SetPosInitialed),
};
#undef OV_MEDIA

}  // namespace

std::span<const OVLuaGuard::Entry> OVLuaUIObject::MediaMethods() { return kMediaMethods; }
