/*
 * Resets an event for reuse and runs its dispatch; Work stays true until OnEvent has returned.
 */
#include "actors/OVEventBase.h"

#include "actors/OVActorEvents.h"

void OVEventBase::Init() {
    m_SkillID = 0;
    Work = true;
    m_Spent = false;
    m_SkillCsvData.Reset();
    m_Actor = nullptr;
}

void OVEventBase::DoEvent() {
    OnEvent();
    Work = false;
    m_Spent = true;
}

void OVEventBase::SetSkillID(std::int32_t id) {
    m_SkillID = id;
    // A smaller id is stored but leaves the record unchanged.
    if (id >= 1) m_SkillCsvData.CopyData(OVActorEvents::SkillCsvData);
}
