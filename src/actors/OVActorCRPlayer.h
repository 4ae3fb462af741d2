#pragma once
// The character-creation model: the body clips and face emotions chosen on the screen are
// remembered (the first values of each name stay) and replayed, with the show effect, after
// every model arrival and presentation refresh, so choices made before the model loaded show.

#include <cstdint>
#include <string>

#include <tsl/ordered_map.h>

#include "actors/OVActor.h"

class OVActorCRPlayer : public OVActor {
public:
    struct CRAnimData {
        OVActorAnimation::AnimationPriority Priority = OVActorAnimation::AnimationPriority::Lowest;
        engine::WrapMode WrapMode = engine::WrapMode::Default;
    };

    OVActorCRPlayer() {
        Type = EActorType::CRPlayer;
        OVActorCRPlayer::Init();
    }

    void Init() override;
    void Update() override;
    void RefreshAvatarObject() override;

    void SetCRAnimation(const std::string& animName, OVActorAnimation::AnimationPriority priority,
                        engine::WrapMode wrapMode);
    void SetCRFaceAnimation(const std::string& animName, std::int32_t priority, std::int32_t wrapMode);
    void SetShowEffect(std::int32_t effectID);
    void TryPlayShowEffect();
    void StopShowEffect();
    // The script rows' forms: priority and wrap mode as numbers; a sound at the model.
    void SetCRAnimation(const std::string& animName, std::int32_t priority, std::int32_t wrapMode) {
        SetCRAnimation(animName, static_cast<OVActorAnimation::AnimationPriority>(priority),
                       static_cast<engine::WrapMode>(wrapMode));
    }
    void PlayCRSound(const std::string& sound) { PlaySound(sound, false); }

    const tsl::ordered_map<std::string, CRAnimData>& Animations() const { return m_dicAnimation; }
    const tsl::ordered_map<std::string, CRAnimData>& FaceAnimations() const { return m_dicFaceAnimation; }
    std::int32_t ShowEffectInstanceId() const { return m_ShowEffectInstanceId; }
    bool PendingReplay() const { return m_bPlayAnimation; }

private:
    tsl::ordered_map<std::string, CRAnimData> m_dicAnimation;
    tsl::ordered_map<std::string, CRAnimData> m_dicFaceAnimation;
    std::int32_t m_ShowEffectID = 0;
    std::int32_t m_ShowEffectInstanceId = 0;
    bool m_bPlayAnimation = false;
};
