/*
 * Carries each hurt from the queue to its hit moment, through clip, effect and script calls, and
 * then into a shake or back to the pool. OnUpdate walks the queue and calls Process on the records
 * that are due, and ownership then moves either to m_ShakeInfo or through GiveBack. Process calls
 * scripts, which can change the queue while it is being walked, so positions are checked again
 * afterwards. UpdateShake runs after the walk and writes the actor's ShakeOffset from the one
 * record held for shaking.
 */
#include "behaviour/OVStateHurt.h"

#include <cmath>

#include "actors/OVActor.h"
#include "actors/OVActorManager.h"
#include "actors/OVActorMonster.h"
#include "core/OVInternalConfig.h"
#include "core/OVLogManager.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "script/OVLuaScripteManager.h"

namespace {

using Priority = OVActorAnimation::AnimationPriority;

// The text "null" counts as no clip, just like an empty string.
bool IsAction(const std::string& s) { return !s.empty() && s != "null"; }

}  // namespace

OVStateHurt::~OVStateHurt() = default;

void OVStateHurt::GiveBack(std::unique_ptr<OVHurtInfo> info) {
    if (info) OVActorManager::Instance().HurtInfos.PutObject(std::move(info));
}

void OVStateHurt::Add(std::unique_ptr<OVHurtInfo> info) {
    if (!info) return;
    info->StartTime = engine::Time::time();
    // The record has to be in the queue before Start, because OnStart finishes the state when it
    // finds the queue empty.
    m_HurtInfos.push_back(std::move(info));
    Start();
}

void OVStateHurt::OnStart() {
    if (m_HurtInfos.empty()) SetFinished(true);
}

void OVStateHurt::Process(OVHurtInfo& info) {
    OVActor* actor = m_Actor;
    OVActorAnimation* anim = actor->ActorAnimation.get();
    const bool player = actor->IsPlayer() || actor->IsRole();
    // Reaction clip.
    if (IsAction(info.TargetAction) && anim) {
        // A forced reaction skips the tests for a miss, movement, casting and chance below, and
        // prefers the HitDownAction clip when there is one.
        if (info.ForceAction) {
            const std::string& clip = IsAction(info.HitDownAction) ? info.HitDownAction : info.TargetAction;
            anim->PlayAnimation(clip, player ? Priority::Lowest : Priority::Highest, engine::WrapMode::Once, false);
        } else {
            const bool monsterQuiet = actor->IsMonster() && !static_cast<const OVActorMonster*>(actor)->PlayHurt;
            const bool running = actor->IsRole() && actor->IsMoving();
            const bool casting = actor->IsState(EStateType_IntonateSkill) || actor->IsState(EStateType_NormalSkill);
            // Unforced clips give way to a miss, a monster with PlayHurt off, a moving role, and a
            // skill being cast unless the record has CanBeCut.
            if (info.HurtType != EShowFlagType_Miss && !monsterQuiet && !running && (info.CanBeCut || !casting)) {
                const int n = engine::Random::Range(0, 100);
                // With a TargetActionRate of 30, a roll of 30 still plays the clip and 31 does
                // not.
                if (n <= info.TargetActionRate && info.ShowHurtEffect)
                    anim->PlayAnimation(info.TargetAction, player ? Priority::Lowest : Priority::High,
                                        engine::WrapMode::Once, false);
            }
        }
    }
    // Hurt effect, always.
    OVEffectManager::Instance().PlayHurtEffect(info.TargetEffectID, actor->Id, info.AttackerID, actor->Pos());
    if (info.HurtType != EShowFlagType_None)
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded(
            "OVSkillManager.postProcessHurtEvent", actor->Id, static_cast<double>(info.HurtValue),
            static_cast<double>(info.CurHP), info.HPIndex, info.AttackerID, info.SkillID, !info.HitDownAction.empty());
    // A show monster or a trap that hit itself is not knocked away.
    bool selfHit = false;
    if (actor->IsMonster()) {
        const auto type = static_cast<const OVActorMonster*>(actor)->MonsterType;
        selfHit = (type == OVActorMonster::EMonsterType_ShowMonster || type == OVActorMonster::EMonsterType_Trap) &&
                  actor->Id == info.AttackerID;
    }
    // Only these three hurt types, coming from a skill with an ID of at least 1, ask the scripts
    // to move the victim.
    if (!selfHit && actor->Id != 0 && info.SkillID >= 1 &&
        (info.HurtType == EShowFlagType_NormalHit || info.HurtType == EShowFlagType_CriticalHit ||
         info.HurtType == EShowFlagType_Adsorb))
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVSkillManager.pushTargetMoveEvent", info.AttackerID,
                                                               actor->Id, info.SkillID, info.MoveType, info.MovePosX,
                                                               info.MovePosY, info.MoveSpeed);
    if (actor->Id != 0)
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded(
            "uiactornumber.addPopupNumberHurt", info.FlyTextType, info.HurtType, static_cast<double>(info.HurtValue),
            actor->Id, info.AttackerID, info.SkillID, info.ElementType);
}

void OVStateHurt::OnUpdate() {
    // Game time holds still within a frame, so one reading serves the whole walk.
    const float now = engine::Time::time();
    // An index is used because Process may lead to Add, which can reallocate the vector. After an
    // erase the next record sits at i, so i advances only past records that are still waiting.
    for (std::size_t i = 0; i < m_HurtInfos.size();) {
        if (!m_HurtInfos[i]) {
            m_HurtInfos.erase(m_HurtInfos.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        OVHurtInfo& info = *m_HurtInfos[i];
        // A record stamped at 5.0 s with a HitPoint of 0.3 stays queued until the game time
        // reaches 5.3 s.
        if (now - info.StartTime < info.HitPoint) {
            ++i;
            continue;
        }
        Process(info);
        // The callbacks may have ended the state (and emptied the queue) or queued more records.
        if (i >= m_HurtInfos.size() || m_HurtInfos[i].get() != &info) continue;
        std::unique_ptr<OVHurtInfo> taken = std::move(m_HurtInfos[i]);
        m_HurtInfos.erase(m_HurtInfos.begin() + static_cast<std::ptrdiff_t>(i));
        // NeedShake refuses while m_ShakeInfo is set, so when two records fall due in one step,
        // the first that qualifies shakes and the other goes back to the pool.
        if (NeedShake(taken.get())) {
            m_ShakeInfo = std::move(taken);
            m_ShakeStartTime = now;
        } else {
            GiveBack(std::move(taken));
        }
    }
    // This comes before the finish test, so a shake that runs out now lets the state finish in the
    // same step.
    UpdateShake();
    if (m_HurtInfos.empty() && !m_ShakeInfo) SetFinished(true);
}

bool OVStateHurt::NeedShake(const OVHurtInfo* info) const {
    if (!info || !(info->ShakeDuration > 0)) return false;
    if (info->HurtType == EShowFlagType_Miss || info->HurtType == EShowFlagType_HealHP ||
        info->HurtType == EShowFlagType_HealMP)
        return false;
    if (m_ShakeInfo) return false;
    return engine::Time::time() - m_ShakeEndTime >= OVInternalConfig::Instance().HurtShakeCD;
}

void OVStateHurt::UpdateShake() {
    if (!m_Actor) return;
    if (!m_ShakeInfo) {
        m_Actor->ShakeOffset = {};
        return;
    }
    const float now = engine::Time::time();
    const float t = now - m_ShakeStartTime;
    const OVHurtInfo& s = *m_ShakeInfo;
    if (t >= s.ShakeDuration) {
        m_Actor->ShakeOffset = {};
        // The reference s points at the record given away here, so nothing may read it afterwards.
        // The move leaves m_ShakeInfo null, which NeedShake requires before it allows another
        // shake.
        GiveBack(std::move(m_ShakeInfo));
        m_ShakeEndTime = now;
        return;
    }
    const auto type = static_cast<OVHurtInfo::HurtShakeType>(s.ShakeType);
    if (type == OVHurtInfo::HurtShakeType::None) {
        m_Actor->ShakeOffset = {};
        return;
    }
    float lo, hi;
    if (s.AmplitudeAttenuation == 0) {
        lo = s.MinAmplitude;
        // A maximum below the minimum is raised to it, so the range is never inverted.
        hi = s.MaxAmplitude < s.MinAmplitude ? s.MinAmplitude : s.MaxAmplitude;
    } else {
        const float a = 1 / s.AmplitudeAttenuation;
        // This equals 1 / (1 + attenuation * t): with an attenuation of 2, the amplitude is down
        // to half at t = 0.5 s.
        const float k = a / (t + a);
        lo = s.MinAmplitude * k;
        hi = s.MaxAmplitude * k;
    }
    const float r = engine::Random::Range(lo, hi);
    float f = s.Frequency;
    // A frequency attenuation of 0 means the frequency holds (1 / 0 would make the offset NaN).
    if (s.FrequencyKeepDuration > 0 && t > s.FrequencyKeepDuration && s.FrequencyAttenuation != 0) {
        const float b = 1 / s.FrequencyAttenuation;
        // The same falling curve as for the amplitude, with t still counted from the start of the
        // shake: a frequency of 10 with an attenuation of 2 is about 3.3 at t = 1 s.
        f = f * b / (t + b);
    }
    // A sine wave whose height r is drawn anew on each call. It starts at 0, and a frequency of 10
    // reaches the full r at t = 0.025 s.
    const float v = static_cast<float>(static_cast<double>(r) *
                                       std::sin(6.283185307179586 * static_cast<double>(f) * static_cast<double>(t)));
    switch (type) {
        case OVHurtInfo::HurtShakeType::Normal:
            m_Actor->ShakeOffset = {v, v, v};
            break;
        case OVHurtInfo::HurtShakeType::Horizontal:
            m_Actor->ShakeOffset = {v, 0, v};
            break;
        case OVHurtInfo::HurtShakeType::Vertical:
            m_Actor->ShakeOffset = {0, v, 0};
            break;
        default:
            m_Actor->ShakeOffset = {};
            break;
    }
}

void OVStateHurt::OnEnd() {
    // The waiting records go back to the pool; their hurts are never shown. A running shake
    // runs on until a later update finds its time over.
    for (auto& info : m_HurtInfos) GiveBack(std::move(info));
    // The loop above leaves null pointers behind. Emptying the vector is what lets OnUpdate
    // notice, after Process returns, that its record is gone.
    m_HurtInfos.clear();
}
