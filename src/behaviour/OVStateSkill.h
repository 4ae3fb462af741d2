#pragma once
// Casting a normal skill. The fields are what skill events set; the cast itself comes with the
// skill state's own work.

#include <cstdint>

#include "behaviour/OVSkillCsvData.h"
#include "behaviour/OVStateBase.h"
#include "engine/math/Vector3.h"

enum class ESkillType : std::int32_t { None = 0 };

class OVStateSkill : public OVStateBase {
public:
    explicit OVStateSkill(OVActor* actor, EStateType type = EStateType_NormalSkill) : OVStateBase(actor, type) {}

    ESkillType SkillType = ESkillType::None;
    std::uint32_t TargetID = 0;
    std::int32_t RangeEffectID = 0;
    float RangeEffectScale = 0;
    float AttackSpeed = 1;
    bool NeedStartAttackPoint = false;

    virtual void CorrectDir() {}
    virtual void SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv) {
        m_SkillID = skillID;
        m_SkillCsvData = csv;
    }
    void SetTargetPos(const engine::Vector3& pos) { m_TargetPos = pos; }
    const engine::Vector3& TargetPos() const { return m_TargetPos; }
    std::int32_t SkillID() const { return m_SkillID; }
    const OVSkillCsvData& SkillCsvData() const { return m_SkillCsvData; }

protected:
    std::int32_t m_SkillID = 0;
    OVSkillCsvData m_SkillCsvData;
    engine::Vector3 m_TargetPos;
};
