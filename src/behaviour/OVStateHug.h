#pragma once
// Hugging or being hugged: the weapon bone is hidden while it works; the hugged actor loops
// "bao_idle1" and mirrors each clip its hugger plays with the clip's "1" variant, started as far
// into the clip as the hugger's is, so both run in step. Clips that come before the hugged
// actor's model wait in a queue for the next step.

#include <cstdint>
#include <string>
#include <vector>

#include "actors/OVStateBase.h"

class OVStateHug : public OVStateBase {
public:
    struct HuggingActorAnimationInfo {
        bool play = false;
        std::string name;
        std::int32_t priority = 0;
        std::int32_t mode = 0;
        float startTime = 0;  // game time the hugger started the clip
    };

    explicit OVStateHug(OVActor* actor) : OVStateBase(actor, EStateType_Hug) {}

    void AddHuggingActorAnimationInfo(bool play, const std::string& name, std::int32_t priority, std::int32_t mode);
    void DoMatchedAnimation(const HuggingActorAnimationInfo& info);
    const std::vector<HuggingActorAnimationInfo>& Queued() const { return m_HuggingActorAnimationInfos; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override;

private:
    bool CanPlay() const;
    void SetWeaponBoneActive(bool active);

    std::vector<HuggingActorAnimationInfo> m_HuggingActorAnimationInfos;
};
