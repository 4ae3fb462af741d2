#pragma once
// Dying. The fields are what dead events set.

#include <cstdint>
#include <optional>
#include <string>

#include "behaviour/OVSkillCsvData.h"
#include "behaviour/OVStateBase.h"

class OVStateDead : public OVStateBase {
public:
    explicit OVStateDead(OVActor* actor) : OVStateBase(actor, EStateType_Dead) {}

    bool AlreadyDead = false;
    std::uint32_t AttackerID = 0;
    std::optional<std::string> DeadModelFile;

    void SetSkillParams(std::int32_t skillID, const OVSkillCsvData& csv) {
        m_SkillID = skillID;
        m_SkillCsvData = csv;
    }
    std::int32_t SkillID() const { return m_SkillID; }
    const OVSkillCsvData& SkillCsvData() const { return m_SkillCsvData; }

private:
    std::int32_t m_SkillID = 0;
    OVSkillCsvData m_SkillCsvData;
};
