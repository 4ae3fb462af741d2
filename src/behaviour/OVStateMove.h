#pragma once
// Moving toward a target. The fields are what move events set; the walking itself comes with
// the move state's own work.

#include <cstdint>
#include <string>

#include "behaviour/OVSkillCsvData.h"
#include "behaviour/OVStateBase.h"
#include "engine/math/Vector3.h"

enum class EMoveType : std::int32_t {
    None = 0,
    Normal = 1,
    CastSkill = 2,
    FastMove = 3,
    ReqNpc = 4,
    PathFind = 5,
    Carry = 6,
    Walk = 7,
    OnlyAnimation = 8,
};

class OVStateMove : public OVStateBase {
public:
    explicit OVStateMove(OVActor* actor) : OVStateBase(actor, EStateType_Move) {}

    EMoveType MoveType() const { return m_MoveType; }
    // Also clears the cast-finished flag.
    void SetMoveType(EMoveType type) {
        m_MoveType = type;
        m_CastFinished = false;
    }
    bool CastFinished() const { return m_CastFinished; }

    engine::Vector3 TargetPos;
    engine::Vector3 Dir;
    float Speed = 0;
    bool IsTarget = false;
    std::string SpecificAction;
    std::uint32_t SkillTargetID = 0;
    bool CheckMask = false;

    void SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv) {
        m_SkillID = skillID;
        m_SkillCsvData = csv;
    }
    std::int32_t SkillID() const { return m_SkillID; }
    const OVSkillCsvData& SkillCsvData() const { return m_SkillCsvData; }

    // Ends a working move at once and removes the actor's queued move events.
    void Stop();

private:
    EMoveType m_MoveType = EMoveType::None;
    bool m_CastFinished = false;
    std::int32_t m_SkillID = 0;
    OVSkillCsvData m_SkillCsvData;
};
