/*
 * Polls the actor's hug flags on each update and replays the clips that could not be played on
 * arrival. AddHuggingActorAnimationInfo stamps a clip with the game time and either plays it at
 * once or queues it. Both ways end in DoMatchedAnimation, which turns the stamp into a start
 * offset, so a late clip joins partway through.
 */
#include "behaviour/OVStateHug.h"

#include "actors/OVActor.h"
#include "engine/core/Time.h"

using P = OVActorAnimation::AnimationPriority;

bool OVStateHug::CanPlay() const {
    return m_Actor && m_Actor->ActorObject && m_Actor->ActorAnimation && m_Actor->ActorAnimation->AnimationComp();
}

void OVStateHug::SetWeaponBoneActive(bool active) {
    if (!m_Actor || !m_Actor->Avatar) return;
    if (engine::Transform* bone = m_Actor->Avatar->GetAttachBone(OVAvatarPartType::Weapon))
        bone->GetGameObject()->SetActive(active);
}

void OVStateHug::OnStart() { SetWeaponBoneActive(false); }

void OVStateHug::OnUpdate() {
    OVActor* a = m_Actor;
    if (!a->IsHugging() && !a->IsHugged()) {
        SetFinished(true);
        return;
    }
    if (a->IsHugged() && a->ActorAnimation && !a->ActorAnimation->IsPlaying("bao_idle1"))
        a->ActorAnimation->PlayAnimation("bao_idle1", P::Lowest, engine::WrapMode::Loop, false);
    // Clips queued before the model stay queued until it is there.
    if (!CanPlay()) return;
    // The queue is swapped out first, so each clip is handed over once and the loop walks a list
    // that new arrivals can't change.
    std::vector<HuggingActorAnimationInfo> queued;
    queued.swap(m_HuggingActorAnimationInfos);
    for (const auto& info : queued) DoMatchedAnimation(info);
}

void OVStateHug::OnEnd() {
    if (m_Actor && m_Actor->ActorAnimation && m_Actor->ActorAnimation->IsPlaying("bao_idle1"))
        m_Actor->ActorAnimation->StopAnimation("bao_idle1");
    SetWeaponBoneActive(true);
    // Clips still waiting belong to this hug and must not play in the next one.
    m_HuggingActorAnimationInfos.clear();
}

void OVStateHug::DoMatchedAnimation(const HuggingActorAnimationInfo& info) {
    if (!CanPlay() || !info.play) return;
    // A clip stamped at 10.0 s and played at 10.4 s starts 0.4 s in.
    m_Actor->ActorAnimation->PlayAnimation(info.name + "1", static_cast<P>(info.priority),
                                           static_cast<engine::WrapMode>(info.mode), false, 1,
                                           engine::Time::time() - info.startTime, false, false, true);
}

void OVStateHug::AddHuggingActorAnimationInfo(bool play, const std::string& name, std::int32_t priority,
                                              std::int32_t mode) {
    HuggingActorAnimationInfo info{play, name, priority, mode, engine::Time::time()};
    if (CanPlay())
        DoMatchedAnimation(info);
    else
        m_HuggingActorAnimationInfos.push_back(std::move(info));
}
