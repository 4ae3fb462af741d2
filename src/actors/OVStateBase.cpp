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
    ++m_EndRuns;
    OnEnd();
}

void OVStateBase::Start() {
    if (CanDo()) {
        m_Finished = false;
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
    RunUpdate();
    if (m_Finished) RunEnd();
}

void OVStateBase::End() {
    if (m_Finished) return;
    m_Finished = true;
    RunEnd();
}
