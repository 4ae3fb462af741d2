#include "actors/OVStateBase.h"

void OVStateBase::RunStart() {
    ++m_StartRuns;
    OnStart();
}
void OVStateBase::RunUpdate() {
    ++m_UpdateRuns;
    OnUpdate();
}
void OVStateBase::RunEnd() {
    m_Ended = true;
    ++m_EndRuns;
    OnEnd();
}

void OVStateBase::Start() {
    if (CanDo()) {
        MarkFinished(false);
        m_Ended = false;
        ++m_Run;
        RunStart();  // may set Finished to refuse; then no OnEnd follows
    } else {
        End();
    }
}

void OVStateBase::Update() {
    if (m_Finished) return;
    if (!CanDo()) {
        End();
        return;
    }
    const std::uint32_t run = m_Run;
    RunUpdate();
    // OnUpdate may reach End (a script callback resetting the actor, say) or a new Start: that
    // run has had its OnEnd, or this one is not the one finishing.
    if (m_Finished && m_Run == run && !m_Ended) RunEnd();
}

void OVStateBase::End() {
    if (m_Finished) return;
    MarkFinished(true);
    RunEnd();
}
