/*
 * Plays clips on an actor's model and its attached parts, choosing the clip for a movement type
 * from the actor's kind and situation. A type is first turned into a clip name; the clip is then
 * applied at once if the model or the asset cache has it, or requested and applied when
 * LoadAnimAction receives it. Both ways end in ApplyClip, which keeps parts, effects and the run
 * sound in step with the model. Clips added on demand are tracked in m_dicAnimLoadInfo, and Update
 * removes those left idle. SetAnimation has to bind an actor with a model before a clip can play.
 */
#include "actors/OVActorAnimation.h"

#include <algorithm>
#include <cfloat>

#include "actors/OVActorManager.h"
#include "actors/OVActorMonster.h"
#include "actors/OVAnimationConfig.h"
#include "actors/OVAnimationEffect.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "resources/OVAssetsManager.h"
#include "scene/OVAudioManager.h"
#include "world/OVWorld.h"

namespace {
using Part = OVAvatar::OVAvatarPartType;
// The part slots that ClearParts empties. A part given to SetPartAnimation that is missing from
// this list would keep its reference when the driver is bound to another model.
constexpr Part kAttachParts[] = {Part::Weapon, Part::Ornament, Part::Back, Part::LWeapon, Part::Face};
// The order has to follow the enum values, as the check below demands, and ResetNames makes one
// name entry for each type listed.
constexpr OVActorAnimation::AnimationType kTypes[] = {
    OVActorAnimation::AnimationType::Idle, OVActorAnimation::AnimationType::Run,  OVActorAnimation::AnimationType::Jump,
    OVActorAnimation::AnimationType::Fall, OVActorAnimation::AnimationType::Roll, OVActorAnimation::AnimationType::Drop,
    OVActorAnimation::AnimationType::Walk};
// SetAnimationSpeed tells a known type by its range.
constexpr bool TypesRunIdleToWalk() {
    // Entry i must have the value i. With Run and Jump swapped, the entry at 1 would no longer be
    // 1 and the build would stop.
    for (std::size_t i = 0; i < std::size(kTypes); ++i)
        if (static_cast<std::size_t>(kTypes[i]) != i) return false;
    // Walk must stay last because the range test ends at Walk. A type added behind it fails here
    // until that test is widened too.
    return kTypes[std::size(kTypes) - 1] == OVActorAnimation::AnimationType::Walk;
}
static_assert(TypesRunIdleToWalk());
}  // namespace

// The clips whose playback SetPartAnimation carries over to a newly attached part. A part's other
// clips start only when ApplyClip next plays them.
const char* const OVActorAnimation::WeaponActionNames[5] = {"idle", "idleshow", "dead", "run", "attack"};

OVActorAnimation::OVActorAnimation(OVActorBase* actor) : m_Actor(actor) {
    // The clip cache is made before any driver (the local player's lives until exit), so it is
    // still there when a driver detaches from it at the end.
    OVAssetsManager::Instance();
    OVAnimationClipManager::Instance();
    // The callback is kept as one object because the same object is handed over with a request and
    // again when the request is withdrawn. It captures this, so requests must be withdrawn before
    // the driver goes away.
    m_LoadAnimAction =
        OVAnimationClipManager::LoadAnimAction([this](const OVAnimationClipManager::Clip& c, const std::string& s,
                                                      const std::string& n) { LoadAnimAction(c, s, n); });
    ResetNames();
    ClearParts();
}

OVActorAnimation::~OVActorAnimation() {
    // A callback still waiting in the clip cache would otherwise reach a gone driver.
    for (auto& [name, info] : m_dicAnimLoadInfo)
        OVAssetsManager::Instance().RemoveAnimation(info.SkeletonName, info.AnimName, m_LoadAnimAction);
}

// Gives a readable name for log texts. A value outside the table is printed as its number, so 9
// gives "9" and the lookup never reads past the end.
std::string OVActorAnimation::AnimationTypeName(AnimationType t) {
    static constexpr const char* kNames[] = {"Idle", "Run", "Jump", "Fall", "Roll", "Drop", "Walk", "Max"};
    const int i = static_cast<int>(t);
    return i >= 0 && i <= 7 ? kNames[i] : std::to_string(i);
}

float OVActorAnimation::Now() {
    // 0 marks a pending request, so a stamp taken at the very start of the clock is kept positive.
    return std::max(static_cast<float>(engine::Time::realtimeSinceStartup()), FLT_MIN);
}

void OVActorAnimation::ResetNames() {
    // Every type, or (after Release) none: SetAnimationSpeed counts on it.
    m_dicAnimationName.clear();
    // An empty name means that the type has not been played since the model was bound.
    // PlayAnimation and StopAnimation test for it.
    for (AnimationType t : kTypes) m_dicAnimationName[t] = "";
}

void OVActorAnimation::ClearParts() {
    for (Part p : kAttachParts) m_partAnimations[p].Reset();
}

// ---- binding and life ----------------------------------------------------------------------

void OVActorAnimation::SetAnimation(OVActorBase* actor) {
    m_Actor = actor;
    // Must run while m_Animation still refers to the old model, so that clips added on demand are
    // taken off that model and not looked for on the new one.
    ClearDynamicClip();
    engine::GameObject* model = actor ? actor->ActorObject.Get() : nullptr;
    // With no actor, no model or no Animation component the driver stays unbound. Most calls then
    // do nothing or return 0, false or null.
    m_Animation = model ? model->GetComponent<engine::Animation>() : nullptr;
    ResetNames();
    ClearParts();
}

// Lets go of the model but keeps the actor and the type names. As m_Animation is cleared first,
// IsPlaying is false for each tracked clip, so ClearDynamicClip gives back the reference of each
// one in use without touching the model.
void OVActorAnimation::Reset() {
    m_Animation.Reset();
    ClearParts();
    ClearDynamicClip();
}

void OVActorAnimation::Release() {
    m_Actor = nullptr;
    m_Animation.Reset();
    ClearParts();
    // Left empty rather than refilled with blank names, so that playing, stopping or setting the
    // speed of a type is reported as not found until SetAnimation binds an actor again.
    m_dicAnimationName.clear();
    ClearDynamicClip();
}

bool OVActorAnimation::IsPrepared() const { return m_Animation && m_Actor && m_Actor->ActorObject; }

void OVActorAnimation::Update() {
    // Cleared before the check, so the angle goes back to 0 even when no model is bound.
    UpperRotateAngle = 0;
    if (!IsPrepared()) return;
    // A finished upper-body clip is forgotten before the effects are updated; otherwise its
    // effects would still be spared in the update below.
    if (!m_UpperActionOriginName.empty() && !m_Animation->IsPlaying(m_UpperActionOriginName))
        m_UpperActionOriginName.clear();
    // Clip-bound effects end with their clips, except the current upper-body action's.
    if (auto* fx = m_AnimationEffect.Get(m_Animation->GetGameObject()))
        fx->UpdateAnimation(m_UpperActionOriginName);
    if (!m_dicAnimLoadInfo.empty()) CheckDynamicClip();
}

// ---- clip for a type ------------------------------------------------------------------------

// Inline: only this file calls it, and the clip of a type is asked twice per moving actor per frame.
inline std::string_view OVActorAnimation::PlainActionName(engine::Animation& anim, AnimationType animType) const {
    // The table for actors in their fighting set and for kinds without a character table. An
    // unknown type gives an empty name, which the play and speed calls ignore.
    switch (animType) {
        case AnimationType::Idle:
            switch (m_Actor->Type) {
                case EActorType::Monster:
                case EActorType::NPC:
                case EActorType::FarmAnimal:
                case EActorType::RaceAthlete:
                    // These kinds can carry their own idle clip, and an empty IdleAnim falls back
                    // to "idle".
                    return m_Actor->IdleAnim.empty() ? std::string_view("idle") : std::string_view(m_Actor->IdleAnim);
                case EActorType::ActorUI:
                    return anim.GetClip("u_idle") ? "u_idle" : "idle";
                default:
                    return "idle";
            }
        case AnimationType::Run:
            return m_Actor->QuickRun ? "quick_run" : "run";
        case AnimationType::Jump:
            return "jump";
        case AnimationType::Fall:
            return "fall";
        case AnimationType::Roll:
            return "jump_roll";
        case AnimationType::Drop:
            return "drop";
        case AnimationType::Walk:
            return "walk";
        default:
            return "";
    }
}

// The returned view may point into strings of the actor, such as IdleAnim or MountAction. Copy it
// before anything can change or free them.
std::string_view OVActorAnimation::CurActionName(AnimationType animType) const {
    engine::Animation* anim = m_Animation.Get();
    if (!anim || !m_Actor) return "";
    // Players, the local player and monsters may take the character table (asked every frame of
    // a move, so the others go straight to theirs).
    const EActorType kind = m_Actor->Type;
    if (kind == EActorType::Player || kind == EActorType::Main || kind == EActorType::Monster)
        return CharacterActionName(*anim, animType);
    return PlainActionName(*anim, animType);
}

// Cases are tried by rank: a mount first, then fighting, then carrying, then hugging, then the
// "u_" clips. Moving one of these tests changes which clip wins when several states hold at once.
std::string_view OVActorAnimation::CharacterActionName(engine::Animation& anim, AnimationType animType) const {
    const bool character = m_Actor->IsPlayer() || m_Actor->IsRole();
    if (character && m_Actor->ActorMountObject) {
        // On a mount only Run can have a clip of its own. Jump, Fall or Idle all give MountAction,
        // and so does Run when MountRunAction is empty.
        if (animType == AnimationType::Run && !m_Actor->MountRunAction.empty()) return m_Actor->MountRunAction;
        return m_Actor->MountAction;
    }
    bool useCharacterTable = character;
    // A monster takes the character table only when its CheckFight is set; other monsters keep the
    // plain names.
    if (!useCharacterTable && m_Actor->IsMonster())
        if (auto* m = dynamic_cast<const OVActorMonster*>(m_Actor)) useCharacterTable = m->CheckFight;
    // Fighting switches back to the plain set: the same player jumps with "u_jump" out of a fight
    // and with "jump" in one.
    useCharacterTable = useCharacterTable && !m_Actor->IsFighting();
    if (!useCharacterTable) return PlainActionName(anim, animType);
    // Only the local player can be found carrying here. Carrying outranks hugging for Idle and
    // Run, while Jump, Fall and Drop look at hugging alone.
    const auto* full = m_Actor->IsRole() ? dynamic_cast<const OVActor*>(m_Actor) : nullptr;
    const bool carrying = full && full->isCarryingObj();
    const bool hugging = m_Actor->IsHugging();
    switch (animType) {
        case AnimationType::Idle:
            if (carrying) return CarryIdleAnimName;
            if (hugging) return "bao_idle";
            // Falls back to "idle" when the model lacks the unarmed clip. The jump, fall, roll and
            // drop names below are returned without such a test, and PlayAnimation deals with a
            // missing one.
            return anim.GetState("u_idle") ? "u_idle" : "idle";
        case AnimationType::Run:
            if (carrying) return CarryWalkAnimName;
            if (hugging) return "bao_run";
            if (m_Actor->QuickRun) return "quick_run";
            return anim.GetState("u_run") ? "u_run" : "run";
        case AnimationType::Jump:
            return hugging ? "bao_jump" : "u_jump";
        case AnimationType::Fall:
            return hugging ? "bao_fall" : "u_fall";
        case AnimationType::Roll:
            return "u_roll";
        case AnimationType::Drop:
            return hugging ? "bao_drop" : "u_drop";
        case AnimationType::Walk:
            return "walk";
        default:
            return "";
    }
}

// ---- playing --------------------------------------------------------------------------------

namespace {
// A full actor that hugs hands each clip it starts or stops to the actor in its arms, which
// plays the clip's mirrored variant in step. The mirrored clip is not handed on again, so two
// actors set to hug each other do not echo clips back and forth without end.
bool s_TellingHugged = false;
void TellHugged(OVActorBase* actor, bool play, const std::string& name, OVActorAnimation::AnimationPriority priority,
                engine::WrapMode mode) {
    if (s_TellingHugged || !actor || !actor->IsHugging()) return;
    auto* full = dynamic_cast<OVActor*>(actor);
    if (!full) return;
    OVActor* hugged = OVActorManager::Instance().FindActor(full->HuggingActorID);
    if (!hugged) return;
    // A guard object sets the flag, so it is cleared however the call below is left. A flag stuck
    // at true would silence every later hand-over for all actors.
    struct Telling {
        Telling() { s_TellingHugged = true; }
        ~Telling() { s_TellingHugged = false; }
    } telling;
    hugged->NotifyHuggingActorAnimation(play, name, static_cast<std::int32_t>(priority),
                                        static_cast<std::int32_t>(mode));
}
}  // namespace

void OVActorAnimation::PlayAnimation(AnimationType animType, AnimationPriority priority, WrapMode mode, bool upper) {
    // A mounted actor plays by name as a mount action. The upper flag is ignored and the name
    // table is not updated, so StopAnimation by type still refers to the clip recorded before
    // mounting.
    if (m_Actor && m_Actor->ActorMountObject) {
        PlayAnimation(GetCurActionName(animType), priority, mode, false, 1, 0, true, false, false);
        return;
    }
    auto it = m_dicAnimationName.find(animType);
    if (it == m_dicAnimationName.end()) {
        OVLogManager::Instance().LogError("2 PlayAnimation animType : {0} not found", AnimationTypeName(animType));
        return;
    }
    const std::string now = GetCurActionName(animType);
    if (now != it->second) {
        // The clip of the type changed (fighting, mounting, a new model): blend out of the old one.
        if (engine::Animation* anim = m_Animation.Get(); anim && !it->second.empty() && anim->GetState(it->second))
            anim->CrossFade(it->second, CrossFadeTime);
        it->second = now;
    }
    const std::string name = it->second;
    PlayAnimation(name, priority, mode, upper, 1, 0, false, false, false);
}

// Tries three sources in turn: a state already on the model, a clip already in the asset cache,
// and last a load from file that finishes in LoadAnimAction. A clip found in none of them is
// passed over silently.
void OVActorAnimation::PlayAnimation(const std::string& name, AnimationPriority priority, WrapMode mode, bool upper,
                                     float speed, float start, bool isMountAction, bool bCheckWrapMode,
                                     bool notNormalizeTime) {
    if (!IsPrepared() || name.empty()) return;
    // While IsBattleDrive is set only mount actions get through, and the hugged actor is not told
    // of the refused ones.
    if (m_Actor->IsBattleDrive && !isMountAction) return;
    // Told before the clip is looked up, so the hugged actor can play its variant even if this
    // model has to load its own clip first.
    TellHugged(m_Actor, true, name, priority, mode);
    engine::Animation* anim = m_Animation.Get();
    if (engine::AnimationState* state = anim->GetState(name)) {
        // The clip's own wrap mode is used only when the caller left the mode at Default and asked
        // for the check. For clips taken from the cache or loaded, the check alone is enough to
        // replace the mode.
        if (mode == WrapMode::Default && bCheckWrapMode && state->clip()) mode = state->clip()->wrapMode;
        ApplyWithMount(name, priority, mode, upper, speed, start, isMountAction, notNormalizeTime);
        return;
    }
    // Not on the model: on demand, for the kinds that may.
    if (!OVAssetsManager::IsLoadingDynamicClip) return;
    const bool allowed = m_Actor->IsPlayer() || m_Actor->IsRole() || m_Actor->IsCRPlayer() ||
                         m_Actor->NeedDynamicAnim || m_Actor->IsPub() || m_Actor->IsUIActor();
    if (!allowed) return;
    const std::string skeleton = m_Actor->ModelFileWithoutExtension();
    OVAssetsManager& assets = OVAssetsManager::Instance();
    if (auto clip = assets.GetAnimClip(skeleton, name)) {
        AnimLoadInfo& info = m_dicAnimLoadInfo[name];
        info.SkeletonName = skeleton;
        info.AnimName = name;
        // A time above 0 marks the clip as in use, which lets CheckDynamicClip remove it after it
        // has been idle long enough.
        info.StartPlayTime = Now();
        anim->AddClip(clip, name);
        // Counts this model as a user of the clip. ReleaseDynamicClip gives the count back.
        assets.IncAnimRefCount(skeleton, name);
        if (bCheckWrapMode) mode = clip->wrapMode;
        ApplyWithMount(name, priority, mode, upper, speed, start, isMountAction, notNormalizeTime);
        return;
    }
    if (!assets.IsAnimFileExist(skeleton, name)) return;
    auto found = m_dicAnimLoadInfo.find(name);
    // A repeated call while the load is waiting is dropped, so the settings of the first call are
    // the ones used. A released entry has -1 here and may be requested again.
    if (found != m_dicAnimLoadInfo.end() && found->second.StartPlayTime >= 0) return;  // asked for, or in use
    AnimLoadInfo& info = m_dicAnimLoadInfo[name];
    info.SkeletonName = skeleton;
    info.AnimName = name;
    info.Priority = static_cast<std::int32_t>(priority);
    info.Mode = static_cast<std::int32_t>(mode);
    info.Speed = speed;
    info.StartNormalizedTime = start;
    info.Upper = upper;
    info.IsMountAction = isMountAction;
    info.CheckWrapMode = bCheckWrapMode;
    info.NotNormalizeTime = notNormalizeTime;
    // Zero means waiting. It has to be set before the request goes out, because an answer given
    // inside the call stamps the entry and a later write would undo that.
    info.StartPlayTime = 0;
    info.IsPlay = true;
    // The reference to the entry must not be used after this call: an answer without a clip erases
    // the entry.
    assets.LoadAnimation(skeleton, name, m_LoadAnimAction);  // may answer inside the call
}

void OVActorAnimation::LoadAnimAction(const OVAnimationClipManager::Clip& clip, const std::string& skeletonName,
                                      const std::string& animName) {
    engine::Animation* anim = m_Animation.Get();
    if (!anim) return;
    if (!clip) {
        // A failed load drops its entry, so IsPlaying stops reporting the clip and a later call
        // can ask again.
        m_dicAnimLoadInfo.erase(animName);
        return;
    }
    auto it = m_dicAnimLoadInfo.find(animName);
    if (it == m_dicAnimLoadInfo.end() || it->second.SkeletonName != skeletonName) return;  // the model changed
    // Worked on as a copy, because playing the clip runs other code that may change the table. For
    // the same reason the entry is looked up again before it is stamped.
    const AnimLoadInfo info = it->second;
    anim->AddClip(clip, info.AnimName);
    OVAssetsManager::Instance().IncAnimRefCount(skeletonName, animName);
    const WrapMode mode = info.CheckWrapMode ? clip->wrapMode : static_cast<WrapMode>(info.Mode);
    ApplyWithMount(info.AnimName, static_cast<AnimationPriority>(info.Priority), mode, info.Upper, info.Speed,
                   info.StartNormalizedTime, info.IsMountAction, info.NotNormalizeTime);
    if (auto again = m_dicAnimLoadInfo.find(animName); again != m_dicAnimLoadInfo.end())
        again->second.StartPlayTime = Now();
}

void OVActorAnimation::ApplyWithMount(const std::string& name, AnimationPriority priority, WrapMode mode, bool upper,
                                      float speed, float start, bool isMountAction, bool notNormalizeTime) {
    // A mount clip cuts in without a blend, so the rider is already in its final pose when its
    // position on the mount is corrected below.
    if (isMountAction) CrossFadeTime = 0;
    ApplyClip(name, priority, mode, upper, speed, start, notNormalizeTime);
    if (isMountAction) {
        // Goes back to the default and not to the earlier value, so a fade time set by other code
        // lasts only until the next mount clip.
        CrossFadeTime = DefaultCrossFadeTime;
        if (m_Actor) m_Actor->FixMountPos();
    }
}

namespace {
void SetUp(engine::Animation& a, engine::AnimationState& s, const std::string& name, int layer, engine::WrapMode mode,
           float speed, float start, bool notNormalizeTime) {
    if (a.IsPlaying(name) && s.wrapMode != engine::WrapMode::Loop) s.time = 0;
    s.layer = layer;
    s.wrapMode = mode;
    s.speed = speed;
    // Decides the unit of start. For a clip of 2 seconds a start of 0.5 means half a second in
    // when this flag is set, and one second in otherwise.
    if (notNormalizeTime)
        s.time = start;
    else
        s.SetNormalizedTime(start);
}
}  // namespace

void OVActorAnimation::ApplyClip(const std::string& name, AnimationPriority priority, WrapMode mode, bool upper,
                                 float speed, float start, bool notNormalizeTime) {
    engine::Animation* anim = m_Animation.Get();
    if (!anim) return;
    engine::AnimationState* state = anim->GetState(name);
    if (!state) return;
    const int layer = static_cast<int>(priority);
    // Parts get the same layer, mode, speed and start as the model so that they move in step. A
    // part without a state of this name is skipped and keeps what it was playing.
    for (auto& [part, ref] : m_partAnimations) {
        engine::Animation* pa = ref.Get();
        if (!pa) continue;
        engine::AnimationState* ps = pa->GetState(name);
        if (!ps) continue;
        SetUp(*pa, *ps, name, layer, mode, speed, start, notNormalizeTime);
        pa->CrossFade(name, CrossFadeTime);
    }
    SetUp(*anim, *state, name, layer, mode, speed, start, notNormalizeTime);
    state->weight = 1;
    if (upper) {
        // Remembered so that Update spares the effects of this clip while it plays.
        m_UpperActionOriginName = name;
    } else if (!IsRunAction(name) && state->layer == static_cast<int>(AnimationPriority::Higher) &&
               !m_UpperActionOriginName.empty()) {
        // A clip on the Higher layer that is neither an upper-body nor a run clip takes the place
        // of the upper-body action. Run clips are left out, so running does not end it.
        m_UpperActionOriginName.clear();
    }
    anim->CrossFade(name, CrossFadeTime);
    // Poses the model at once instead of at the next animation step; FixMountPos runs right after
    // this for mount clips.
    anim->Sample();
    // Clip-bound effects of the model, and the live effects of this actor that follow its clips.
    if (engine::GameObject* model = anim->GetGameObject())
        if (auto* fx = model->GetComponent<OVAnimationEffect>()) fx->StartAnimation(name);
    // The local player's running sound: a run clip starts or resumes it, any other pauses it.
    if (m_Actor && m_Actor->IsRole()) {
        if (IsRunAction(name))
            OVAudioManager::Instance().PlayMainActorMoveSound();
        else
            OVAudioManager::Instance().PauseMainActorMoveSound();
    }
    if (m_Actor)
        OVWorld::Effects().PlayAnimationByActor(m_Actor->Id, name, state->layer,
                                                         static_cast<int>(state->wrapMode), state->time, state->speed);
}

void OVActorAnimation::PlayRandomAnimation() {
    engine::Animation* anim = m_Animation.Get();
    if (!anim) return;
    const int n = anim->GetClipCount();
    if (n == 0) return;  // nothing to draw from
    // The last state is never drawn: the draw is over [0, n - 2].
    const int index = engine::Random::Range(0, std::max(n - 1, 0));
    // With five clips the draw gives 0 to 3, and the clamp keeps the index inside the list.
    const std::string name = anim->states()[static_cast<std::size_t>(std::min(index, n - 1))]->name();
    // Loops on the highest layer, so the drawn clip does not end by itself.
    PlayAnimation(name, AnimationPriority::Highest, WrapMode::Loop, false, 1);
}

// ---- stopping -------------------------------------------------------------------------------

void OVActorAnimation::StopAnimation(const std::string& name) {
    for (auto& [part, ref] : m_partAnimations)
        if (engine::Animation* pa = ref.Get()) pa->Stop(name);
    if (engine::Animation* anim = m_Animation.Get()) {
        anim->Stop(name);
        // Forgotten right away, so the next Update no longer spares the effects bound to this
        // clip.
        if (name == m_UpperActionOriginName) m_UpperActionOriginName.clear();
        anim->Sample();
    }
    // The hugged actor has to stop its variant as well. Priority and mode only fill the shared
    // signature of the call.
    TellHugged(m_Actor, false, name, AnimationPriority::Normal, WrapMode::Default);
}

void OVActorAnimation::StopAnimation() {
    // Stops every clip on the model and its parts without telling a hugged actor. The remembered
    // upper-body name is left for Update to clear.
    if (engine::Animation* anim = m_Animation.Get()) anim->Stop();
    for (auto& [part, ref] : m_partAnimations)
        if (engine::Animation* pa = ref.Get()) pa->Stop();
}

void OVActorAnimation::StopAnimation(AnimationType animType) {
    auto it = m_dicAnimationName.find(animType);
    if (it == m_dicAnimationName.end()) {
        OVLogManager::Instance().LogError("StopAnimation animType : {0} not found", AnimationTypeName(animType));
        return;
    }
    // Stops the clip last recorded for the type, not the one the type would give now: a run begun
    // as "u_run" is still stopped by that name after a fight has begun. An empty name means there
    // is nothing to stop.
    if (it->second.empty()) return;
    const std::string name = it->second;
    StopAnimation(name);
}

// ---- queries and settings -------------------------------------------------------------------

bool OVActorAnimation::IsPlaying(std::string_view action) const {
    engine::Animation* anim = m_Animation.Get();
    if (!anim || action.empty()) return false;
    // A clip still being loaded counts as playing, so callers that poll do not take the wait for
    // the end of the clip. For a loaded clip IsPlay comes from the last scan and may be one update
    // behind.
    if (!m_dicAnimLoadInfo.empty())
        if (auto it = m_dicAnimLoadInfo.find(action);
            it != m_dicAnimLoadInfo.end() && it->second.StartPlayTime >= 0 && it->second.IsPlay)
            return true;
    return anim->IsPlaying(action);
}

bool OVActorAnimation::HasAnimation(const std::string& name) const {
    engine::Animation* anim = m_Animation.Get();
    if (name.empty() || !anim) return false;
    if (anim->GetClip(name)) return true;
    // A clip in the asset cache also counts, since PlayAnimation can add it to the model. One that
    // exists only as a file does not.
    return m_Actor && OVAssetsManager::Instance().GetAnimClip(m_Actor->ModelFileWithoutExtension(), name) != nullptr;
}

engine::AnimationState* OVActorAnimation::GetState(const std::string& name) const {
    engine::Animation* anim = m_Animation.Get();
    return anim && !name.empty() ? anim->GetState(name) : nullptr;
}

float OVActorAnimation::GetAnimationTime(const std::string& name) const {
    if (!IsPrepared()) return 0;
    engine::AnimationState* s = GetState(name);
    return s ? s->length() : 0;
}

float OVActorAnimation::GetAnimationNormalizedTime(const std::string& name) const {
    engine::AnimationState* s = GetState(name);
    return s ? s->normalizedTime() : 0;
}

OVActorAnimation::WrapMode OVActorAnimation::GetAnimationWrapMode(const std::string& name) const {
    engine::AnimationState* s = GetState(name);
    return s ? s->wrapMode : WrapMode::Default;
}

bool OVActorAnimation::IsLoop(const std::string& name) const {
    if (!IsPrepared()) return false;
    auto clip = m_Animation->GetClip(name);
    // Reads the mode of the clip itself. ApplyClip changes the mode of the state, so a clip forced
    // to loop there can still give false here; GetAnimationWrapMode reports the state.
    return clip && clip->wrapMode == WrapMode::Loop;
}

void OVActorAnimation::SetAnimationSpeed(std::string_view name, float speed) {
    engine::Animation* anim = m_Animation.Get();
    engine::AnimationState* s = anim && !name.empty() ? anim->GetState(name) : nullptr;
    // An unchanged speed ends here, which spares the model a new sample when the same speed is set
    // frame after frame.
    if (!s || OVGlobal::IsEqual(s->speed, speed)) return;
    s->speed = speed;
    m_Animation->Sample();
}

void OVActorAnimation::SetAnimationSpeed(AnimationType animType, float speed) {
    // The names hold every type or none (unbound), so the type is known without a look-up.
    const bool known = !m_dicAnimationName.empty() && animType >= AnimationType::Idle && animType <= AnimationType::Walk;
    if (!known) {
        OVLogManager::Instance().LogError("SetAnimationSpeed animType : {0} not found", AnimationTypeName(animType));
        return;
    }
    // Uses the clip the type maps to now, which can differ from the recorded name until the type
    // is played again.
    const std::string_view name = CurActionName(animType);
    if (!name.empty()) SetAnimationSpeed(name, speed);
}

bool OVActorAnimation::NeedUpperAnimation() const {
    engine::Animation* anim = m_Animation.Get();
    // Only these exact names count; while "quick_run" or "u_jump" plays alone the answer is false.
    return anim && (anim->IsPlaying("run") || anim->IsPlaying("u_run") || anim->IsPlaying("jump"));
}

const OVAttackAnimationInfo* OVActorAnimation::GetAnimationInfo(const std::string& name) const {
    const OVAttackAnimationParamList* params = AttackAnimationParams.Get();
    if (!params) return nullptr;
    for (auto& info : params->AnimationInfoList)
        if (info.actionName == name) return &info;
    return nullptr;
}

float OVActorAnimation::GetHitPoint(const std::string& name) const {
    const OVAttackAnimationInfo* info = GetAnimationInfo(name);
    // The point is stored in frames and returned in seconds: a hitPoint of 12 gives 12 times
    // FrameTime. A name without an entry gives 0.
    return info ? info->hitPoint * OVAttackAnimationInfo::FrameTime : 0;
}

float OVActorAnimation::GetStartAttackNormalizedTime(const std::string& name) const {
    const OVAttackAnimationInfo* info = GetAnimationInfo(name);
    if (!info) return 0;
    const float t = info->startAttackPoint * OVAttackAnimationInfo::FrameTime;
    if (t <= 0) return 0;
    engine::Animation* anim = m_Animation.Get();
    auto clip = anim ? anim->GetClip(name) : nullptr;
    // Keeps the division below from a zero length. An attack point at 0.5 seconds in a clip of 2
    // seconds gives 0.25.
    if (!clip || clip->length <= 0) return 0;
    return t / clip->length;
}

engine::Animation* OVActorAnimation::PartAnimation(Part part) const {
    auto it = m_partAnimations.find(part);
    return it == m_partAnimations.end() ? nullptr : it->second.Get();
}

void OVActorAnimation::SetPartAnimation(Part part, engine::Animation* animation) {
    engine::Animation* old = PartAnimation(part);
    // Setting the same part again changes nothing, so its running clips are not restarted.
    if (old == animation) return;
    // One part replaces another: clips the old part was playing go on in the new one with the same
    // settings.
    if (animation && old) {
        for (const char* n : WeaponActionNames) {
            engine::AnimationState* from = old->GetState(n);
            engine::AnimationState* to = animation->GetState(n);
            if (!from || !to || !old->IsPlaying(n)) continue;
            to->time = from->time;
            to->layer = from->layer;
            to->wrapMode = from->wrapMode;
            to->speed = from->speed;
            // Set after the plain time and so decides the position. If the two clips differ in
            // length, half way through the old one becomes half way through the new one.
            to->SetNormalizedTime(from->normalizedTime());
            animation->Play(n);
        }
    } else if (animation) {
        engine::Animation* model = m_Animation.Get();
        for (const char* n : WeaponActionNames) {
            // A part added where there was none follows the model's current clips, except for an
            // attack already under way. Layer, mode and speed are copied here, but not the
            // position in the clip.
            if (std::string_view(n) == "attack" || !model || !model->IsPlaying(n)) continue;
            engine::AnimationState* from = model->GetState(n);
            engine::AnimationState* to = animation->GetState(n);
            if (!from || !to) continue;
            to->layer = from->layer;
            to->wrapMode = from->wrapMode;
            to->speed = from->speed;
            animation->Play(n);
        }
    }
    // A null animation is stored too, which detaches the part.
    m_partAnimations[part] = animation;
}

// ---- clips on demand ------------------------------------------------------------------------

void OVActorAnimation::ReleaseDynamicClip(AnimLoadInfo& info, bool logMissing) {
    OVAssetsManager& assets = OVAssetsManager::Instance();
    if (engine::Animation* anim = m_Animation.Get()) {
        if (anim->GetState(info.AnimName))
            anim->RemoveClip(info.AnimName);
        else if (logMissing)
            OVLogManager::Instance().LogError("OVActorAnimation.CheckDynamicClip remove clip error : {0}",
                                              info.AnimName);
    } else if (logMissing) {
        OVLogManager::Instance().LogError("OVActorAnimation.CheckDynamicClip remove clip error : {0}", info.AnimName);
    }
    assets.DecAnimRefCount(info.SkeletonName, info.AnimName);
    assets.RemoveAnimation(info.SkeletonName, info.AnimName, m_LoadAnimAction);
    // Marks the entry as released without erasing it, because CheckDynamicClip calls this while
    // walking the table. PlayAnimation reads a negative time as free to load again.
    info.StartPlayTime = -1;
}

void OVActorAnimation::CheckDynamicClip() {
    engine::Animation* anim = m_Animation.Get();
    if (!anim || m_dicAnimLoadInfo.empty()) return;  // most actors never load a clip: no clock read
    const float now = Now();
    for (auto& [name, info] : m_dicAnimLoadInfo) {
        // Skips released entries at -1 and waiting ones at 0, as neither has a clip on the model
        // to watch.
        if (info.StartPlayTime <= 0) continue;
        info.IsPlay = anim->IsPlaying(name);
        if (info.IsPlay)
            info.StartPlayTime = now;
        else if (now - info.StartPlayTime >= CONST_RemoveClipCD)
            ReleaseDynamicClip(info, true);
    }
}

void OVActorAnimation::ClearDynamicClip() {
    OVAssetsManager& assets = OVAssetsManager::Instance();
    for (auto& [name, info] : m_dicAnimLoadInfo) {
        if (info.StartPlayTime > 0 && !IsPlaying(name))
            ReleaseDynamicClip(info, false);
        else  // a request still waiting must not call back into a model that is gone
            assets.RemoveAnimation(info.SkeletonName, info.AnimName, m_LoadAnimAction);
    }
    // Emptied only after the loop has used the skeleton and clip names of each entry. An answer
    // that still arrives finds no entry and is ignored.
    m_dicAnimLoadInfo.clear();
}
