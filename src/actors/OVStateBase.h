#pragma once
// The base of the eleven behaviour states of a full actor. A state is working while Finished is
// false. Start runs OnStart (again, without OnEnd, on a working state) when CanDo allows, else
// ends the state; Update runs OnUpdate and then OnEnd when the state finished itself; End runs
// OnEnd once per accepted start, also when it is reached from inside OnUpdate.

#include <cstdint>

class OVActor;

class OVStateBase {
public:
    enum EStateType : std::int32_t {
        EStateType_Min = 0,
        EStateType_Born = 0,
        EStateType_Idle = 1,
        EStateType_Move = 2,
        EStateType_NormalSkill = 3,
        EStateType_IntonateSkill = 4,
        EStateType_Hurt = 5,
        EStateType_Dead = 6,
        EStateType_Jump = 7,
        EStateType_Climb = 8,
        EStateType_SpecialMove = 9,
        EStateType_Hug = 10,
        EStateType_Max = 11,
    };

    OVStateBase(OVActor* actor, EStateType type) : m_Actor(actor), m_StateType(type) {}
    virtual ~OVStateBase() = default;

    virtual void Start();
    virtual void Update();
    virtual void End();
    virtual bool CanDo() { return m_Actor != nullptr; }

    // Drops the actor reference (and the table's mask, which goes with the table).
    void Release() {
        m_Actor = nullptr;
        m_WorkingMask = nullptr;
    }

    bool Finished() const { return m_Finished; }
    // A finished state made working again without Start begins a run of its own, ended once.
    void SetFinished(bool finished) {
        if (m_Finished && !finished) m_Ended = false;
        MarkFinished(finished);
    }
    // The state table's mask of working states (bit = state type), kept in step with Finished
    // from now on, so that the table asks one word instead of every state.
    void KeepWorkingMask(std::uint32_t* mask) {
        m_WorkingMask = mask;
        MarkFinished(m_Finished);
    }
    EStateType StateType() const { return m_StateType; }
    OVActor* Actor() const { return m_Actor; }

    // How often OnStart, OnUpdate and OnEnd have run (read by tests and the debug panel).
    int StartRuns() const { return m_StartRuns; }
    int UpdateRuns() const { return m_UpdateRuns; }
    int EndRuns() const { return m_EndRuns; }

protected:
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnEnd() {}

    OVActor* m_Actor;

private:
    void RunStart();
    void RunUpdate();
    void RunEnd();
    void MarkFinished(bool finished) {
        m_Finished = finished;
        if (!m_WorkingMask) return;
        const std::uint32_t bit = 1u << static_cast<std::uint32_t>(m_StateType);
        *m_WorkingMask = finished ? *m_WorkingMask & ~bit : *m_WorkingMask | bit;
    }

    bool m_Finished = false;
    std::uint32_t* m_WorkingMask = nullptr;
    // Counts accepted starts; whether the current run has had its OnEnd.
    std::uint32_t m_Run = 0;
    bool m_Ended = false;
    EStateType m_StateType;
    int m_StartRuns = 0;
    int m_UpdateRuns = 0;
    int m_EndRuns = 0;
};
