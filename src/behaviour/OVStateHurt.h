#pragma once
// Hurt reactions. Every hurt event adds one pooled hurt record; each record waits for its own
// hit moment (HitPoint seconds after it was queued, not in arrival order), then the victim plays
// its reaction clip and the hurt effect, the scripts hear of the hurt (post-processing, a knock
// request, the floating number) and the model may shake. One shake runs at a time, and a new one
// waits HurtShakeCD seconds after the last ended. The state works while records wait or a shake
// runs. Records go back to the actor manager's pool when processed, when their shake ends, and
// when the state is ended from outside with records still waiting.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actors/OVHurtInfo.h"
#include "actors/OVSkillCsvData.h"
#include "actors/OVStateBase.h"
#include "engine/math/Vector3.h"

class OVActor;

class OVStateHurt : public OVStateBase {
public:
    enum EShowFlagType : std::int32_t {
        EShowFlagType_None = 0,
        EShowFlagType_NormalHit = 1,
        EShowFlagType_CriticalHit = 2,
        EShowFlagType_Miss = 3,
        EShowFlagType_HealHP = 4,
        EShowFlagType_Thorns = 5,
        EShowFlagType_Eliminate = 6,
        EShowFlagType_HealMP = 7,
        EShowFlagType_LuckyHurt = 8,
        EShowFlagType_LuckyCritical = 9,
        EShowFlagType_Adsorb = 10,
    };
    enum EFlyTextType : std::int32_t {
        EFlytextType_None = 0,
        EFlytextType_NormalHurtFromRole = 1,
        EFlytextType_NormalHurtFromRobot = 2,
        EFlytextType_NormalHurtFromPet = 3,
        EFlytextType_NormalHurtFromOthers = 4,
        EFlytextType_CriticalHurtFromRole = 5,
        EFlytextType_CriticalHurtFromRobot = 6,
        EFlytextType_CriticalHurtFromPet = 7,
        EFlytextType_CriticalHurtFromOthers = 8,
        EFlytextType_Miss = 9,
        EFlytextType_HealHP = 10,
        EFlyTextType_Lucky = 11,
        EFlyTextType_CriticalLucky = 12,
    };

    // One hurt, as the event brought it (pooled by the actor manager).
    using OVHurtInfo = ::OVHurtInfo;

    explicit OVStateHurt(OVActor* actor) : OVStateBase(actor, EStateType_Hurt) {}
    ~OVStateHurt() override;

    // Stamps the record with the game time, queues it and starts the state; none is ignored.
    void Add(std::unique_ptr<OVHurtInfo> info);
    const std::vector<std::unique_ptr<OVHurtInfo>>& HurtInfos() const { return m_HurtInfos; }
    bool NeedShake(const OVHurtInfo* info) const;
    void UpdateShake();
    const OVHurtInfo* ShakeInfo() const { return m_ShakeInfo.get(); }
    float ShakeStartTime() const { return m_ShakeStartTime; }
    float ShakeEndTime() const { return m_ShakeEndTime; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnEnd() override;

private:
    void Process(OVHurtInfo& info);
    static void GiveBack(std::unique_ptr<OVHurtInfo> info);

    std::vector<std::unique_ptr<OVHurtInfo>> m_HurtInfos;
    std::unique_ptr<OVHurtInfo> m_ShakeInfo;
    float m_ShakeStartTime = 0;
    float m_ShakeEndTime = 0;
};
