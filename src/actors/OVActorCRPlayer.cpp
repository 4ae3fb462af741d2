/*
 * Plays clips, emotions and the show effect as they are chosen, and replays them later from two
 * insertion-ordered maps. One flag joins the two halves: Init, the object-loaded handler and
 * RefreshAvatarObject raise it, and the next Update replays everything and lowers it. The effect
 * id that was asked for is kept apart from the running instance, which is stopped before each new
 * play.
 */
#include "actors/OVActorCRPlayer.h"

#include "world/OVWorld.h"

void OVActorCRPlayer::Init() {
    OVActor::Init();
    m_dicAnimation.clear();
    m_dicFaceAnimation.clear();
    m_bPlayAnimation = true;
    m_ShowEffectID = m_ShowEffectInstanceId = 0;
    RegisterOnObjectLoadedEventHandler([this](OVActor*) { m_bPlayAnimation = true; });
}

void OVActorCRPlayer::RefreshAvatarObject() {
    OVActor::RefreshAvatarObject();
    m_bPlayAnimation = true;
}

void OVActorCRPlayer::SetCRAnimation(const std::string& animName, OVActorAnimation::AnimationPriority priority,
                                     engine::WrapMode wrapMode) {
    // A repeated name keeps its first values for the replay, while the immediate play below uses
    // the ones just passed.
    m_dicAnimation.try_emplace(animName, CRAnimData{priority, wrapMode});
    if (!ActorAnimation) return;
    ActorAnimation->PlayAnimation(animName, priority, wrapMode, false);
    TryPlayShowEffect();
}

void OVActorCRPlayer::SetCRFaceAnimation(const std::string& animName, std::int32_t priority, std::int32_t wrapMode) {
    m_dicFaceAnimation.try_emplace(animName, CRAnimData{static_cast<OVActorAnimation::AnimationPriority>(priority),
                                                        static_cast<engine::WrapMode>(wrapMode)});
    if (Avatar) Avatar->ChangeEmoji(animName, priority, wrapMode);
}

void OVActorCRPlayer::SetShowEffect(std::int32_t effectID) {
    // The new effect does not start here; it waits for the next TryPlayShowEffect.
    StopShowEffect();
    m_ShowEffectID = effectID;
}

void OVActorCRPlayer::TryPlayShowEffect() {
    StopShowEffect();
    if (m_ShowEffectID > 0) {
        const std::int32_t id =
            OVWorld::Effects().PlayEffect(m_ShowEffectID, Id, 0, Pos(), 1, 0, false, 1, false, false);
        // A result of 0 or less is stored as 0, so StopShowEffect has nothing to stop.
        m_ShowEffectInstanceId = id > 0 ? id : 0;
    }
}

void OVActorCRPlayer::StopShowEffect() {
    if (m_ShowEffectInstanceId > 0) OVWorld::Effects().StopEffect(m_ShowEffectInstanceId);
    m_ShowEffectInstanceId = 0;
}

void OVActorCRPlayer::Update() {
    OVActor::Update();
    if (!m_bPlayAnimation) return;
    if (ActorAnimation)
        for (const auto& [name, data] : m_dicAnimation)
            ActorAnimation->PlayAnimation(name, data.Priority, data.WrapMode, false);
    if (Avatar)
        for (const auto& [name, data] : m_dicFaceAnimation)
            Avatar->ChangeEmoji(name, static_cast<int>(data.Priority), static_cast<int>(data.WrapMode));
    TryPlayShowEffect();
    m_bPlayAnimation = false;
}
