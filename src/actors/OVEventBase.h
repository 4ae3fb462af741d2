#pragma once
// The base of the pooled events that start, retarget and end an actor's states. An event is
// taken from its pool (Init: Work true), filled, pushed on an actor and dispatched in the
// actor's next update (DoEvent: OnEvent, then Work false) or given up (Release).

#include <cstdint>

#include "actors/OVSkillCsvData.h"

class OVActor;

class OVEventBase {
public:
    enum EEventType : std::int32_t {
        None = 0,
        CreateShow = 1,
        Move = 2,
        Skill = 3,
        Hurt = 4,
        Dead = 5,
        Relive = 6,
        Jump = 7,
        Climb = 8,
        SpeicalMove = 9,
        Hug = 10,
    };

    explicit OVEventBase(EEventType type) : EventType(type) {}
    virtual ~OVEventBase() = default;

    virtual void OnEvent() = 0;
    // SkillID 0, Work true, empty skill record, no actor; kinds reset their own fields too.
    virtual void Init();

    void DoEvent();
    void Release() {
        Work = false;
        m_Spent = true;
    }
    // Dispatched or given up since it was last handed out.
    bool Spent() const { return m_Spent; }

    OVActor* Actor() const { return m_Actor; }
    void SetActor(OVActor* actor) { m_Actor = actor; }
    std::int32_t SkillID() const { return m_SkillID; }
    // An id of 1 or more copies the shared scratch record (OVActorEvents::SkillCsvData).
    void SetSkillID(std::int32_t id);
    OVSkillCsvData SkillCsvData() const { return m_SkillCsvData; }
    const OVSkillCsvData& SkillCsvDataRef() const { return m_SkillCsvData; }
    void SetSkillCsvData(const OVSkillCsvData& data) { m_SkillCsvData.CopyData(data); }
    EEventType GetEventType() const { return EventType; }

    const EEventType EventType;
    bool Work = false;

protected:
    OVActor* m_Actor = nullptr;
    std::int32_t m_SkillID = 0;
    OVSkillCsvData m_SkillCsvData;
    bool m_Spent = false;
};
